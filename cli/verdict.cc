#include "cli/verdict.h"

namespace fdkeeper {

std::vector<Loss> writeVerdict(std::FILE* report,
                               const Decomposition& decomposition,
                               const DependencySet& dependencies,
                               bool examineAll) {
  // With examineAll the same call also gives every loss, so a caller that
  // explains the verdict can never disagree with it.
  std::vector<Loss> losses =
      lostDependencies(decomposition, dependencies, !examineAll);
  std::fputs(losses.empty() ? kPreserving : kNotPreserving, report);
  std::fputc('\n', report);
  return losses;
}

}  // namespace fdkeeper
