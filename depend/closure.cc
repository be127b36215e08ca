#include "depend/closure.h"

#include "depend/set_ops.h"

namespace fdkeeper {

AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start) {
  AttributeSet result = start;
  DependencySet pending = dependencies;
  // A pass applies every pending dependency whose left side the result holds;
  // an applied one is done for good, and a pass that applies none ends it.
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto it = pending.begin(); it != pending.end();) {
      if (isSubSet(it->first, result)) {
        result = Union(result, it->second);
        it = pending.erase(it);
        changed = true;
      } else {
        ++it;
      }
    }
  }
  return result;
}

}  // namespace fdkeeper
