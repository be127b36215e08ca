#include "depend/attribute_index.h"

#include <algorithm>

namespace fdkeeper {

namespace {

void collect(const AttributeSet& set, std::vector<const Attribute*>& all) {
  for (const Attribute& name : set) all.push_back(&name);
}

void collect(const DependencySet& dependencies,
             std::vector<const Attribute*>& all) {
  for (const auto& [left, right] : dependencies) {
    collect(left, all);
    collect(right, all);
  }
}

// Sorting pointers first keeps the copies down to one per distinct name.
AttributeIndex fromPointers(std::vector<const Attribute*>& all) {
  const auto less = [](const Attribute* a, const Attribute* b) {
    return *a < *b;
  };
  const auto equal = [](const Attribute* a, const Attribute* b) {
    return *a == *b;
  };
  std::sort(all.begin(), all.end(), less);
  all.erase(std::unique(all.begin(), all.end(), equal), all.end());
  AttributeIndex index;
  index.names.reserve(all.size());
  for (const Attribute* name : all) index.names.push_back(*name);
  return index;
}

}  // namespace

AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const Decomposition& components) {
  std::vector<const Attribute*> all;
  collect(dependencies, all);
  for (const AttributeSet& component : components) collect(component, all);
  return fromPointers(all);
}

AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const AttributeSet& start) {
  std::vector<const Attribute*> all;
  collect(dependencies, all);
  collect(start, all);
  return fromPointers(all);
}

int numberOf(const AttributeIndex& index, const Attribute& name) {
  const auto at =
      std::lower_bound(index.names.begin(), index.names.end(), name);
  if (at == index.names.end() || *at != name) return -1;
  return static_cast<int>(at - index.names.begin());
}

Bits noBits(const AttributeIndex& index) {
  return Bits(wordsFor(index.names.size()), 0);
}

Bits toBits(const AttributeIndex& index, const AttributeSet& set) {
  Bits bits = noBits(index);
  // The set ascends like the index, so each search starts past the last hit.
  auto from = index.names.begin();
  for (const Attribute& name : set) {
    from = std::lower_bound(from, index.names.end(), name);
    setBit(bits, static_cast<int>(from - index.names.begin()));
  }
  return bits;
}

AttributeSet toSet(const AttributeIndex& index, const Bits& bits) {
  AttributeSet set;
  forEachBit(bits, [&](int n) { set.insert(set.end(), index.names[n]); });
  return set;
}

}  // namespace fdkeeper
