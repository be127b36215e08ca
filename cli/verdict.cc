#include "cli/verdict.h"

#include "depend/preserve.h"

namespace fdkeeper {

void writeVerdict(std::FILE* report, const Decomposition& decomposition,
                  const DependencySet& dependencies) {
  const bool preserving = preserve(decomposition, dependencies);
  std::fputs(preserving ? kPreserving : kNotPreserving, report);
  std::fputc('\n', report);
}

}  // namespace fdkeeper
