#include "cli/verdict.h"

#include "depend/preserve.h"

namespace fdkeeper {

void writeVerdict(std::FILE* report, const Decomposition& decomposition,
                  const DependencySet& dependencies) {
  std::fputs(
      preserve(decomposition, dependencies) ? kPreserving : kNotPreserving,
      report);
  std::fputc('\n', report);
}

}  // namespace fdkeeper
