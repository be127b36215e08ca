#include "cli/verdict.h"

#include "depend/preserve.h"

namespace fdkeeper {

bool writeVerdict(std::FILE* report, const Source& source) {
  const bool preserved = preserve(source);
  std::fputs(preserved ? kPreserving : kNotPreserving, report);
  std::fputc('\n', report);
  return preserved;
}

}  // namespace fdkeeper
