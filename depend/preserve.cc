#include "depend/preserve.h"

#include "depend/attribute_index.h"
#include "depend/reach.h"

namespace fdkeeper {

// The dependencies are in set order, so those of one left side come
// together and share one reach (see depend/reach.cc for its cost).
std::vector<Loss> lostDependenciesWithin(const Decomposition& decomposition,
                                         const DependencySet& dependencies,
                                         bool firstOnly, std::size_t budget) {
  std::vector<Loss> losses;
  if (dependencies.empty()) return losses;
  AttributeIndex index = indexAttributes(dependencies, decomposition);
  std::vector<std::vector<int>> components;
  for (const AttributeSet& component : decomposition) {
    components.emplace_back();
    appendNumbers(index, component, components.back());
  }
  Reach reach =
      makeReach(std::move(index), dependencies, std::move(components));
  if (budget != kSizedBudget) setBudget(reach, budget);
  int d = 0;
  for (const Dependency& dependency : dependencies) {
    if (!reaches(reach, d++)) {
      losses.push_back(
          {dependency, namesOf(indexOf(reach), currentReach(reach))});
      if (firstOnly) break;
    }
  }
  return losses;
}

std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly) {
  return lostDependenciesWithin(decomposition, dependencies, firstOnly,
                                kSizedBudget);
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  return lostDependencies(decomposition, dependencies, true).empty();
}

}  // namespace fdkeeper
