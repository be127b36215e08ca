// The repair of a decomposition: the components to add so that it preserves
// every dependency and has a lossless join, after 3NF synthesis.
#pragma once

#include "depend/types.h"

namespace fdkeeper {

// Returns the components to add to the decomposition so that, with them, it
// (a) preserves every dependency and (b) has a lossless join over the union
// of its components' names; nothing when it already does both. Built from a
// minimal cover: the names of X and Y for each of its groups X -> Y that the
// decomposition loses (those lying within another such are left out), then,
// when the join is still lossy, a key of the grown schema (the schema shrunk
// name by name, in ascending order, while its closure still holds it), then
// each added component dropped, in ascending order and pass after pass, while
// (a) and (b) still hold. So removing any one added component breaks (a) or
// (b), and none lies within another component, given or added.
//
// With ||F|| the size of the dependencies, ||G|| that of its minimal cover,
// ||D|| the size of the decomposition with what is added, k the number of
// added components and l the number of groups the given decomposition
// loses: the cover costs O(||F||^2) at worst. Once every group lies within a
// component, the join is lossless exactly when a component's closure holds
// the schema, so no chase is needed: O(||D|| * ||G||). The key takes a
// closure per name, O(n * (n + ||G||)) for n names, but none for a name
// that a dependency with its left side in the key makes. A drop test grows
// the reach of a lost group without the component, recomputing a
// component's closure only when a name it holds joins the reach,
// O(||D|| * ||G||); the group that named the component comes first, and
// only when it stays preserved do the other lost groups that no remaining
// added component holds follow, O(l * ||D|| * ||G||) at worst. At most k
// passes of k tests.
// Memory O(||F|| + ||D||), and for a moment the final reaches of the lost
// groups, which come with them from the preservation test: O(l * n).
Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies);

}  // namespace fdkeeper
