/*
 * Computes closures on name sets directly and uses them to test preservation without listing
 * subsets. preserve calls reach for each left side, and reach calls closed once per component and
 * pass.
 */
#include "tests/reference/literal.h"

#include <iterator>

#include "depend/set_ops.h"

namespace fdkeeper::literal {

AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start) {
  AttributeSet result = start;
  DependencySet pending = dependencies;
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto it = pending.begin(); it != pending.end();) {
      // Taken before the erase, which invalidates it.
      const auto next = std::next(it);
      if (isSubSet(it->first, result)) {
        result = Union(result, it->second);
        pending.erase(it);
        // A gain can enable a dependency already passed over. From C, visiting A -> D, B -> A, C
        // -> B in that order applies one per pass, from last to first.
        changed = true;
      }
      it = next;
    }
  }
  return result;
}

AttributeSet reach(const Decomposition& decomposition,
                   const DependencySet& dependencies,
                   const AttributeSet& left) {
  AttributeSet reach = left;
  AttributeSet before;
  do {
    before = reach;
    for (int i = 0; i < static_cast<int>(decomposition.size()); ++i) {
      const AttributeSet component = cut(decomposition, i);
      const AttributeSet inside =
          Section(closed(dependencies, Section(reach, component)), component);
      // Later components see this gain in the same pass. For components AB, BC with A -> B, B ->
      // C, reach goes from A to AB to ABC in one pass, and a second confirms it.
      reach = Union(reach, inside);
    }
  } while (reach != before);
  return reach;
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  for (const auto& [left, right] : dependencies) {
    if (!isSubSet(right, reach(decomposition, dependencies, left))) {
      return false;
    }
  }
  return true;
}

}  // namespace fdkeeper::literal
