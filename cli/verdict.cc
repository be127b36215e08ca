#include "cli/verdict.h"

namespace fdkeeper {

std::vector<Loss> writeVerdict(std::FILE* report,
                               const Decomposition& decomposition,
                               const DependencySet& dependencies,
                               bool examineAll) {
  // The verdict and an explanation come from one computation, so they can
  // never disagree.
  std::vector<Loss> losses =
      lostDependencies(decomposition, dependencies, !examineAll);
  std::fputs(losses.empty() ? kPreserving : kNotPreserving, report);
  std::fputc('\n', report);
  return losses;
}

}  // namespace fdkeeper
