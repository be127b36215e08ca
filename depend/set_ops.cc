/*
 * Intersection and inclusion run as single merges over two sets iterated in the same sorted order,
 * while union inserts one set into a copy of the other.
 */
#include "depend/set_ops.h"

#include <algorithm>
#include <iterator>

namespace fdkeeper {

AttributeSet Union(const AttributeSet& a, const AttributeSet& b) {
  AttributeSet result = a;
  result.insert(b.begin(), b.end());
  return result;
}

AttributeSet Section(const AttributeSet& a, const AttributeSet& b) {
  AttributeSet result;
  // Matches come out ascending, so the end of result is the right hint for each insert.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::inserter(result, result.end()));
  return result;
}

bool isSubSet(const AttributeSet& a, const AttributeSet& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

AttributeSet cut(const Decomposition& d, int i) {
  // With three components, i = 3 stops here too, since std::next would give the end iterator,
  // which must not be dereferenced.
  if (i < 0 || static_cast<Decomposition::size_type>(i) >= d.size()) return {};
  return *std::next(d.begin(), i);
}

}  // namespace fdkeeper
