#include "cli/explain.h"

#include <algorithm>
#include <iterator>

#include "depend/format.h"

namespace fdkeeper {

void writeExplanation(std::ostream& out, const DependencySet& dependencies,
                      const std::vector<Loss>& losses) {
  // Losses come in the dependencies' order, so one walk pairs them up.
  auto loss = losses.begin();
  for (const Dependency& dependency : dependencies) {
    out << toString(dependency);
    if (loss != losses.end() && loss->dependency == dependency) {
      AttributeSet missing;
      std::set_difference(dependency.second.begin(), dependency.second.end(),
                          loss->reach.begin(), loss->reach.end(),
                          std::inserter(missing, missing.end()));
      out << " lost: reach " << toString(loss->reach) << "; missing "
          << toString(missing) << '\n';
      ++loss;
    } else {
      out << " preserved\n";
    }
  }
  out << dependencies.size()
      << (dependencies.size() == 1 ? " dependency, " : " dependencies, ")
      << losses.size() << " lost\n";
}

void writeExplainBlock(std::ostream& out, const Decomposition& decomposition,
                       const DependencySet& dependencies) {
  writeExplanation(out, dependencies,
                   lostDependencies(decomposition, dependencies, false));
}

}  // namespace fdkeeper
