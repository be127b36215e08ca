#include "depend/preserve.h"

#include "depend/closure.h"
#include "depend/set_ops.h"

namespace fdkeeper {

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  const int components = static_cast<int>(decomposition.size());
  for (const auto& [left, right] : dependencies) {
    AttributeSet reach = left;
    AttributeSet before;
    do {
      before = reach;
      for (int i = 0; i < components; ++i) {
        const AttributeSet component = cut(decomposition, i);
        const AttributeSet inside =
            Section(closed(dependencies, Section(reach, component)), component);
        reach = Union(reach, inside);
      }
    } while (reach != before);
    if (!isSubSet(right, reach)) return false;
  }
  return true;
}

}  // namespace fdkeeper
