/*
 * Turns a dependency set into flat arrays of attribute numbers and answers closure questions over
 * them. tabulate lays out both sides and then calls indexUsers, whose index from names to
 * dependencies drives computeClosure, so the left sides must be complete before it is built. The
 * two indexing functions are counting sorts; linkedParts is a union-find over the same arrays.
 * computeClosure keeps its state in the caller's scratch, where epoch stamps stand in for clearing
 * between calls.
 */
#include "depend/dependency_table.h"

#include <algorithm>

namespace fdkeeper {

void indexUsers(DependencyTable& table, std::size_t attributes) {
  indexByKey(attributes, table.leftBegin, table.lefts, table.userBegin,
             table.users);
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
  // One end entry past the last dependency keeps d + 1 valid for every d; the dependency count is
  // thus the size less one, even for an empty set.
  table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
  table.rightBegin.push_back(static_cast<int>(table.rights.size()));
  indexUsers(table, index.names.size());
  return table;
}

void indexByKey(std::size_t keyCount, const std::vector<int>& groupBegin,
                const std::vector<int>& keys, std::vector<int>& begin,
                std::vector<int>& items) {
  begin.assign(keyCount + 1, 0);
  // Counts go one slot late, so that the running sum turns them into starts. Groups {0, 2} and {2}
  // with keyCount 3 count to 0, 1, 0, 2 and sum to 0, 1, 1, 3: key 1 has no group, key 2 has
  // items[1 .. 3), groups 0 and 1.
  for (int k : keys) ++begin[static_cast<std::size_t>(k) + 1];
  for (std::size_t k = 0; k < keyCount; ++k) begin[k + 1] += begin[k];
  // Cleared first: storage handed in (finishSource) is resized in place,
  // with nothing of it kept.
  items.clear();
  items.resize(keys.size());
  // The next free slot of each key, apart from begin, which must keep the starts. Visiting groups
  // in ascending order makes each key's items ascend.
  std::vector<int> next(begin.begin(), begin.end() - 1);
  const int groups = static_cast<int>(groupBegin.size()) - 1;
  for (int g = 0; g < groups; ++g) {
    for (int i = groupBegin[g]; i < groupBegin[g + 1]; ++i) {
      items[static_cast<std::size_t>(next[keys[i]]++)] = g;
    }
  }
}

void indexByOneKey(std::size_t keyCount, const std::vector<int>& keyOf,
                   std::vector<int>& begin, std::vector<int>& items) {
  begin.assign(keyCount + 1, 0);
  for (int k : keyOf) {
    if (k >= 0) ++begin[static_cast<std::size_t>(k) + 1];
  }
  for (std::size_t k = 0; k < keyCount; ++k) begin[k + 1] += begin[k];
  // Items without a key were not counted, so this may be less than keyOf.size().
  items.resize(static_cast<std::size_t>(begin[keyCount]));
  std::vector<int> next(begin.begin(), begin.end() - 1);
  for (std::size_t i = 0; i < keyOf.size(); ++i) {
    if (keyOf[i] >= 0) items[next[keyOf[i]]++] = static_cast<int>(i);
  }
}

std::vector<int> linkedParts(const DependencyTable& table,
                             std::size_t attributes) {
  return linkedParts(table, attributes, {}, {});
}

std::vector<int> linkedParts(const DependencyTable& table,
                             std::size_t attributes,
                             const std::vector<int>& groupBegin,
                             const std::vector<int>& groupNames) {
  std::vector<int> parent(attributes);
  for (std::size_t a = 0; a < attributes; ++a) {
    parent[a] = static_cast<int>(a);
  }
  const auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  // Links the names [first, last) to the root of the first of them.
  const auto linkAll = [&](const int* first, const int* last, int& root) {
    for (; first != last; ++first) {
      const int a = find(*first);
      if (root < 0) {
        root = a;
      } else if (a != root) {
        parent[a] = root;
      }
    }
  };
  const int count = static_cast<int>(table.leftBegin.size()) - 1;
  for (int d = 0; d < count; ++d) {
    // Both calls share one root, which links the left side to the right. After {0} -> {1}, the
    // dependency {2} -> {1} takes root 2, finds 0 as the root of 1 and hangs 0 under 2, so all
    // three names end in part 2.
    int root = -1;
    linkAll(table.lefts.data() + table.leftBegin[d],
            table.lefts.data() + table.leftBegin[d + 1], root);
    linkAll(table.rights.data() + table.rightBegin[d],
            table.rights.data() + table.rightBegin[d + 1], root);
  }
  for (std::size_t g = 0; g + 1 < groupBegin.size(); ++g) {
    int root = -1;
    linkAll(groupNames.data() + groupBegin[g],
            groupNames.data() + groupBegin[g + 1], root);
  }
  // Flattens the trees: afterwards two names are in one part exactly when their entries are equal.
  for (std::size_t a = 0; a < attributes; ++a) {
    parent[a] = find(static_cast<int>(a));
  }
  return parent;
}

bool computeClosure(const DependencyTable& table, ClosureScratch& scratch,
                    const std::vector<int>& start, const std::vector<int>* goal,
                    const std::vector<char>* live,
                    const std::vector<char>* stop, std::vector<int>* makers,
                    const std::vector<char>* stopAt) {
  const std::size_t attributes = table.userBegin.size() - 1;
  const std::size_t dependencies = table.leftBegin.size() - 1;
  // Fresh stamps are 0 and the epoch is raised to 1 before use, so nothing counts as reached yet.
  if (scratch.reachedStamp.size() != attributes ||
      scratch.counts.size() != dependencies) {
    scratch.reachedStamp.assign(attributes, 0);
    scratch.goalStamp.assign(attributes, 0);
    scratch.counts.assign(dependencies, {0, 0});
    scratch.epoch = 0;
  }
  // When the epoch wraps to 0, stamps left by old closures could match again, so all are cleared
  // and 0 stays the stamp of no closure.
  if (++scratch.epoch == 0) {
    std::fill(scratch.reachedStamp.begin(), scratch.reachedStamp.end(), 0u);
    std::fill(scratch.goalStamp.begin(), scratch.goalStamp.end(), 0u);
    scratch.counts.assign(dependencies, {0, 0});
    scratch.epoch = 1;
  }
  const unsigned epoch = scratch.epoch;
  std::vector<int>& queue = scratch.reached;
  queue.clear();
  if (makers != nullptr) makers->clear();

  int goalMissing = 0;
  if (goal != nullptr) {
    for (int a : *goal) scratch.goalStamp[a] = epoch;
    // Counts down once per distinct name, so a duplicate in goal would keep it above zero and the
    // closure would run to its end.
    goalMissing = static_cast<int>(goal->size());
  }
  bool stopped = false;
  // Returns true when the closure can stop.
  const auto reach = [&](int a, int by) {
    if (scratch.reachedStamp[a] == epoch) return false;
    scratch.reachedStamp[a] = epoch;
    queue.push_back(a);
    if (makers != nullptr) makers->push_back(by);
    // Tested before the goal, so a marked name that also completes the goal still returns true.
    if (stop != nullptr && (*stop)[a]) return stopped = true;
    return scratch.goalStamp[a] == epoch && --goalMissing == 0;
  };
  const auto apply = [&](int d) {
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      if (live != nullptr && !(*live)[i]) continue;
      if (reach(table.rights[i], d)) return true;
    }
    return false;
  };

  for (int a : start) {
    // reach ends the closure for a stop name or a finished goal alike; stopped tells them apart,
    // true only for the former.
    if (reach(a, -1)) return stopped;
  }
  if (goal != nullptr && goalMissing == 0) return false;  // an empty goal
  // No name leads to these through users, so they must be applied here.
  for (int d : table.unconditional) {
    if (stopAt != nullptr && (*stopAt)[d]) return true;
    if (apply(d)) return stopped;
  }
  // The queue grows while it is walked and is never popped, which leaves the whole closure in
  // scratch.reached.
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int a = queue[next];
    for (int i = table.userBegin[a]; i < table.userBegin[a + 1]; ++i) {
      const int d = table.users[i];
      ClosureScratch::Count& count = scratch.counts[d];
      // The count is set up on the first touch in this epoch, so dependencies never touched cost
      // nothing.
      if (count.stamp != epoch) {
        count.stamp = epoch;
        count.missing = table.leftBegin[d + 1] - table.leftBegin[d];
      }
      // Each name is queued once, so the count meets zero once, at the last left-side name, and
      // the dependency applies a single time.
      if (--count.missing != 0) continue;
      // Returns before d is applied, so scratch holds none of the names that only d would add.
      if (stopAt != nullptr && (*stopAt)[d]) return true;
      if (apply(d)) return stopped;
    }
  }
  return false;
}

}  // namespace fdkeeper
