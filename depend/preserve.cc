#include "depend/preserve.h"

#include "depend/closure.h"
#include "depend/set_ops.h"

namespace fdkeeper {

std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly) {
  std::vector<Loss> losses;
  const int components = static_cast<int>(decomposition.size());
  for (const Dependency& dependency : dependencies) {
    AttributeSet reach = dependency.first;
    AttributeSet before;
    do {
      before = reach;
      for (int i = 0; i < components; ++i) {
        const AttributeSet component = cut(decomposition, i);
        reach = Union(reach,
                      Section(closed(dependencies, Section(reach, component)),
                              component));
      }
    } while (reach != before);
    if (!isSubSet(dependency.second, reach)) {
      losses.push_back({dependency, reach});
      if (firstOnly) break;
    }
  }
  return losses;
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  return lostDependencies(decomposition, dependencies, true).empty();
}

}  // namespace fdkeeper
