// The dependency set in attribute numbers, indexed so that a closure costs time
// linear in the size of the dependencies it applies rather than passes over
// the whole set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/types.h"

namespace fdkeeper {

// Dependency d (in set order) has the left side lefts[leftBegin[d] ..
// leftBegin[d + 1]) and the right side rights[rightBegin[d] ..
// rightBegin[d + 1]), both ascending; attribute a is on the left side of the
// dependencies users[userBegin[a] .. userBegin[a + 1]).
struct DependencyTable {
  std::vector<int> leftBegin, lefts;
  std::vector<int> rightBegin, rights;
  std::vector<int> userBegin, users;
  std::vector<int> unconditional;  // dependencies with an empty left side
};

// Returns true when dependencies d and f have the same left side.
inline bool sameLeft(const DependencyTable& t, int d, int f) {
  return std::equal(
      t.lefts.begin() + t.leftBegin[d], t.lefts.begin() + t.leftBegin[d + 1],
      t.lefts.begin() + t.leftBegin[f], t.lefts.begin() + t.leftBegin[f + 1]);
}

// Returns the table of dependencies; index must hold every name in them.
DependencyTable tabulate(const AttributeIndex& index,
                         const DependencySet& dependencies);

// Fills userBegin and users from the left sides, for names numbered below
// attributes. O(attributes + |lefts|).
void indexUsers(DependencyTable& table, std::size_t attributes);

// Sets begin and items to the groups by key: group g holds the keys
// keys[groupBegin[g] .. groupBegin[g + 1]), each below keyCount, and key k
// is held by the groups items[begin[k] .. begin[k + 1]), ascending. A
// counting sort: O(keyCount + keys.size()) time and memory.
void indexByKey(std::size_t keyCount, const std::vector<int>& groupBegin,
                const std::vector<int>& keys, std::vector<int>& begin,
                std::vector<int>& items);

// indexByKey where each item i has at most one key, keyOf[i] (below
// keyCount, or negative for none): key k holds the items
// items[begin[k] .. begin[k + 1]), ascending. O(keyCount + keyOf.size()).
void indexByOneKey(std::size_t keyCount, const std::vector<int>& keyOf,
                   std::vector<int>& begin, std::vector<int>& items);

// Returns for each attribute below attributes a number of its part: the
// names that dependencies link, a dependency linking all names on its two
// sides. The closure of a start meets a part only through the start's names
// in it (empty left sides aside), so questions about one part need only
// those. O(attributes + size of the table) time and memory.
std::vector<int> linkedParts(const DependencyTable& table,
                             std::size_t attributes);

// As linkedParts, where each group also links all its names: group g holds
// groupNames[groupBegin[g] .. groupBegin[g + 1]). O(attributes + size of
// the table and the groups) time and memory.
std::vector<int> linkedParts(const DependencyTable& table,
                             std::size_t attributes,
                             const std::vector<int>& groupBegin,
                             const std::vector<int>& groupNames);

// Working memory of closures over one table, kept between calls so that a
// closure costs only what it touches. An entry of a stamped array counts
// only when its stamp equals the epoch of the latest closure.
struct ClosureScratch {
  unsigned epoch = 0;
  std::vector<unsigned> reachedStamp;  // per attribute: in the closure
  std::vector<unsigned> goalStamp;     // per attribute: in the goal
  // Per dependency, side by side so that one cache line serves both: the
  // left-side names not yet reached, valid when its stamp is the epoch.
  struct Count {
    unsigned stamp;
    int missing;
  };
  std::vector<Count> counts;
  std::vector<int> reached;  // the closure, in the order reached
};

// Computes the closure of start under the table into scratch: a dependency
// applies once its whole left side is reached, an empty left side at once.
// With a goal, stops as soon as every name of it is reached, since a caller
// that wants only the closure's part inside the goal learns nothing more.
// With live, the right-side name at position i of table.rights is given only
// where live[i] is nonzero, so that a caller can leave some dependencies out
// without another table. With stop, the closure stops as soon as it reaches a
// name marked there and returns true; the caller knows what follows. With
// makers, makers[i] is set to the dependency that gave scratch.reached[i],
// or -1 for a name of start: the closure's derivation, in the order applied.
// With stopAt, the closure stops as soon as the left side of a dependency
// marked there is reached, and returns true.
bool computeClosure(const DependencyTable& table, ClosureScratch& scratch,
                    const std::vector<int>& start, const std::vector<int>* goal,
                    const std::vector<char>* live = nullptr,
                    const std::vector<char>* stop = nullptr,
                    std::vector<int>* makers = nullptr,
                    const std::vector<char>* stopAt = nullptr);

// Returns true when the latest closure in scratch holds attribute a.
inline bool reached(const ClosureScratch& scratch, int a) {
  return scratch.reachedStamp[a] == scratch.epoch;
}

}  // namespace fdkeeper
