#include "depend/dependency_table.h"

#include <algorithm>

namespace fdkeeper {

void indexUsers(DependencyTable& table, std::size_t attributes) {
  const int d = static_cast<int>(table.leftBegin.size()) - 1;
  // Counting sort of the (attribute, dependency) pairs by attribute.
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
}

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
  indexUsers(table, index.names.size());
  return table;
}

bool computeClosure(const DependencyTable& table, ClosureScratch& scratch,
                    const std::vector<int>& start, const std::vector<int>* goal,
                    const std::vector<char>* live,
                    const std::vector<char>* stop) {
  const std::size_t attributes = table.userBegin.size() - 1;
  const std::size_t dependencies = table.leftBegin.size() - 1;
  if (scratch.reachedStamp.size() != attributes ||
      scratch.counts.size() != dependencies) {
    scratch.reachedStamp.assign(attributes, 0);
    scratch.goalStamp.assign(attributes, 0);
    scratch.counts.assign(dependencies, {0, 0});
    scratch.epoch = 0;
  }
  if (++scratch.epoch == 0) {
    std::fill(scratch.reachedStamp.begin(), scratch.reachedStamp.end(), 0u);
    std::fill(scratch.goalStamp.begin(), scratch.goalStamp.end(), 0u);
    scratch.counts.assign(dependencies, {0, 0});
    scratch.epoch = 1;
  }
  const unsigned epoch = scratch.epoch;
  std::vector<int>& queue = scratch.reached;
  queue.clear();

  int goalMissing = 0;
  if (goal != nullptr) {
    for (int a : *goal) scratch.goalStamp[a] = epoch;
    goalMissing = static_cast<int>(goal->size());
  }
  bool stopped = false;
  // Returns true when the closure can stop.
  const auto reach = [&](int a) {
    if (scratch.reachedStamp[a] == epoch) return false;
    scratch.reachedStamp[a] = epoch;
    queue.push_back(a);
    if (stop != nullptr && (*stop)[a]) return stopped = true;
    return scratch.goalStamp[a] == epoch && --goalMissing == 0;
  };
  const auto apply = [&](int d) {
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      if (live != nullptr && !(*live)[i]) continue;
      if (reach(table.rights[i])) return true;
    }
    return false;
  };

  for (int a : start) {
    if (reach(a)) return stopped;
  }
  if (goal != nullptr && goalMissing == 0) return false;  // an empty goal
  for (int d : table.unconditional) {
    if (apply(d)) return stopped;
  }
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int a = queue[next];
    for (int i = table.userBegin[a]; i < table.userBegin[a + 1]; ++i) {
      const int d = table.users[i];
      ClosureScratch::Count& count = scratch.counts[d];
      if (count.stamp != epoch) {
        count.stamp = epoch;
        count.missing = table.leftBegin[d + 1] - table.leftBegin[d];
      }
      if (--count.missing == 0 && apply(d)) return stopped;
    }
  }
  return false;
}

}  // namespace fdkeeper
