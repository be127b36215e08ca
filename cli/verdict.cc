#include "cli/verdict.h"

#include "depend/preserve.h"

namespace fdkeeper {

void writeVerdict(std::FILE* report, const Source& source) {
  std::fputs(preserve(source) ? kPreserving : kNotPreserving, report);
  std::fputc('\n', report);
}

}  // namespace fdkeeper
