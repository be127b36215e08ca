#include "depend/preserve.h"

#include "depend/attribute_index.h"
#include "depend/reach.h"
#include "depend/source.h"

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

bool preserve(const Source& source) {
  const int count = static_cast<int>(source.dependencies.leftBegin.size()) - 1;
  if (count == 0) return true;
  Reach reach = makeReach(source);
  for (int d = 0; d < count; ++d) {
    if (!reaches(reach, d)) return false;
  }
  return true;
}

}  // namespace fdkeeper
