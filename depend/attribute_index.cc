#include "depend/attribute_index.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace fdkeeper {

namespace {

using Seen = std::unordered_set<std::string_view>;

void collect(const AttributeSet& set, Seen& seen) {
  for (const Attribute& name : set) seen.insert(name);
}

void collect(const DependencySet& dependencies, Seen& seen) {
  for (const auto& [left, right] : dependencies) {
    collect(left, seen);
    collect(right, seen);
  }
}

// Names repeat across many sets; hashing drops the repeats before the sort,
// which then orders only the distinct names.
AttributeIndex fromSeen(const Seen& seen) {
  std::vector<std::string_view> distinct(seen.begin(), seen.end());
  // string_view compares bytes as unsigned values, as Attribute does.
  std::sort(distinct.begin(), distinct.end());
  AttributeIndex index;
  index.names.assign(distinct.begin(), distinct.end());
  return index;
}

}  // namespace

AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const Decomposition& components) {
  Seen seen;
  collect(dependencies, seen);
  for (const AttributeSet& component : components) collect(component, seen);
  return fromSeen(seen);
}

AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const AttributeSet& start) {
  Seen seen;
  collect(dependencies, seen);
  collect(start, seen);
  return fromSeen(seen);
}

int numberOf(const AttributeIndex& index, const Attribute& name) {
  const auto at =
      std::lower_bound(index.names.begin(), index.names.end(), name);
  if (at == index.names.end() || *at != name) return -1;
  return static_cast<int>(at - index.names.begin());
}

void appendNumbers(const AttributeIndex& index, const AttributeSet& set,
                   std::vector<int>& numbers) {
  // The set ascends like the index, so each search starts past the last hit.
  auto from = index.names.begin();
  for (const Attribute& name : set) {
    from = std::lower_bound(from, index.names.end(), name);
    numbers.push_back(static_cast<int>(from - index.names.begin()));
  }
}

AttributeSet namesOf(const AttributeIndex& index,
                     const std::vector<int>& numbers) {
  AttributeSet set;
  for (int n : numbers) set.insert(set.end(), index.names[n]);
  return set;
}

}  // namespace fdkeeper
