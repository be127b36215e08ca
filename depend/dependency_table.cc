#include "depend/dependency_table.h"

#include <algorithm>

namespace fdkeeper {

namespace {

void appendNumbers(const AttributeIndex& index, const AttributeSet& set,
                   std::vector<int>& numbers) {
  // The set ascends like the index, so each search starts past the last hit.
  auto from = index.names.begin();
  for (const Attribute& name : set) {
    from = std::lower_bound(from, index.names.end(), name);
    numbers.push_back(static_cast<int>(from - index.names.begin()));
  }
}

}  // namespace

DependencyTable tabulate(const AttributeIndex& index,
                         const DependencySet& dependencies) {
  DependencyTable table;
  table.leftBegin.reserve(dependencies.size() + 1);
  table.rightBegin.reserve(dependencies.size() + 1);
  int d = 0;
  for (const auto& [left, right] : dependencies) {
    table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
    table.rightBegin.push_back(static_cast<int>(table.rights.size()));
    appendNumbers(index, left, table.lefts);
    appendNumbers(index, right, table.rights);
    if (left.empty()) table.unconditional.push_back(d);
    ++d;
  }
  table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
  table.rightBegin.push_back(static_cast<int>(table.rights.size()));

  // Counting sort of (attribute, dependency) by attribute.
  const std::size_t attributes = index.names.size();
  table.userBegin.assign(attributes + 1, 0);
  for (int a : table.lefts) ++table.userBegin[a + 1];
  for (std::size_t a = 0; a < attributes; ++a) {
    table.userBegin[a + 1] += table.userBegin[a];
  }
  table.users.resize(table.lefts.size());
  std::vector<int> next(table.userBegin.begin(), table.userBegin.end() - 1);
  for (int dep = 0; dep < d; ++dep) {
    for (int i = table.leftBegin[dep]; i < table.leftBegin[dep + 1]; ++i) {
      table.users[next[table.lefts[i]]++] = dep;
    }
  }
  return table;
}

void close(const DependencyTable& table, ClosureScratch& scratch, Bits& reach,
           const Bits* goal) {
  int goalMissing = 0;
  if (goal != nullptr) {
    for (std::size_t w = 0; w < reach.size(); ++w) {
      goalMissing += __builtin_popcountll((*goal)[w] & ~reach[w]);
    }
    if (goalMissing == 0) return;
  }
  const std::size_t dependencies = table.leftBegin.size() - 1;
  if (scratch.stamp.size() != dependencies) {
    scratch.missing.assign(dependencies, 0);
    scratch.stamp.assign(dependencies, 0);
    scratch.epoch = 0;
  }
  if (++scratch.epoch == 0) {
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0u);
    scratch.epoch = 1;
  }
  std::vector<int>& queue = scratch.queue;
  queue.clear();
  forEachBit(reach, [&](int a) { queue.push_back(a); });

  // Returns true when the goal has been reached.
  const auto apply = [&](int d) {
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      const int b = table.rights[i];
      if (hasBit(reach, b)) continue;
      setBit(reach, b);
      queue.push_back(b);
      if (goal != nullptr && hasBit(*goal, b) && --goalMissing == 0) {
        return true;
      }
    }
    return false;
  };

  for (int d : table.unconditional) {
    if (apply(d)) return;
  }
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int a = queue[next];
    for (int i = table.userBegin[a]; i < table.userBegin[a + 1]; ++i) {
      const int d = table.users[i];
      if (scratch.stamp[d] != scratch.epoch) {
        scratch.stamp[d] = scratch.epoch;
        scratch.missing[d] = table.leftBegin[d + 1] - table.leftBegin[d];
      }
      if (--scratch.missing[d] == 0 && apply(d)) return;
    }
  }
}

}  // namespace fdkeeper
