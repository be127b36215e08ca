// The dependency set in attribute numbers, indexed so that a closure costs time
// linear in the size of the dependencies it applies rather than passes over
// the whole set.
#pragma once

#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/types.h"

namespace fdkeeper {

// Dependency d (in set order) has the left side lefts[leftBegin[d] ..
// leftBegin[d + 1]) and the right side rights[rightBegin[d] ..
// rightBegin[d + 1]); attribute a is on the left side of the dependencies
// users[userBegin[a] .. userBegin[a + 1]).
struct DependencyTable {
  std::vector<int> leftBegin, lefts;
  std::vector<int> rightBegin, rights;
  std::vector<int> userBegin, users;
  std::vector<int> unconditional;  // dependencies with an empty left side
};

// Returns the table of dependencies; index must hold every name in them.
DependencyTable tabulate(const AttributeIndex& index,
                         const DependencySet& dependencies);

// Working memory of closures over one table, kept between calls so that a
// closure touches only the dependencies its reach meets. A counter is valid
// only when its stamp equals the epoch of the running closure.
struct ClosureScratch {
  std::vector<int> missing;  // left-side names not yet in the reach
  std::vector<unsigned> stamp;
  unsigned epoch = 0;
  std::vector<int> queue;
};

// Grows reach to its closure under the table: a dependency applies once the
// reach holds its whole left side, an empty left side at once. With a goal,
// stops as soon as the reach holds all of goal, since a caller that wants
// only the closure's part inside goal learns nothing more after that.
void close(const DependencyTable& table, ClosureScratch& scratch, Bits& reach,
           const Bits* goal);

}  // namespace fdkeeper
