// The repair of a decomposition: the components to add so that it preserves
// every dependency and has a lossless join, after 3NF synthesis.
#pragma once

#include <vector>

#include "depend/types.h"

namespace fdkeeper {

// Returns the components to add to the decomposition so that, with them, it
// (a) preserves every dependency and (b) has a lossless join over the
// schema, every name of the source (so a name only a dependency mentions
// comes into a component); nothing when it already does both. Built from a
// minimal cover: the names of X and Y for each of its groups X -> Y that the
// decomposition loses (those lying within another such are left out), then,
// when the join is still lossy, a key of the schema (the schema shrunk name
// by name, in ascending order, while its closure still holds it), then
// each added component dropped, in ascending order and pass after pass, while
// (a) and (b) still hold. So removing any one added component breaks (a) or
// (b), and none lies within another component, given or added.
//
// With s the size of the input with what is added, ||F|| that of the
// dependencies, |F| their number, m the names of all components, n the
// names, k the added components and l the lost groups: O(||F|| * s + (|F| +
// k * (l + 64)) * (m + |F|) * s) time at worst and O(s + min(n, 4096)^2 / 8)
// memory (depend/repair.cc).
Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies);

struct Source;

// repair on the numbered form of a source, as the run reads it: the
// components to add in set order, each the ascending numbers of its names.
std::vector<std::vector<int>> repair(const Source& source);

// repair on a source whose verdict is known: preserved says whether its
// decomposition preserves its dependencies. The same bound, less the
// verdict's share.
std::vector<std::vector<int>> repair(const Source& source, bool preserved);

}  // namespace fdkeeper
