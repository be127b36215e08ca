// A minimal cover of a dependency set: an equivalent set without waste, the
// starting point of a repair.
#pragma once

#include <cstddef>

#include "depend/dependency_table.h"
#include "depend/types.h"

namespace fdkeeper {

// Returns a minimal cover of the dependencies, grouped by left side: the
// dependencies split to single names on the right, trivial ones (the right
// name on the left) dropped, each left side shrunk while its right name
// still follows (names tried in ascending order), then each dependency that
// follows from the others dropped (in ascending order), then those with one
// left side joined into one. The result implies exactly what the input
// implies; the empty dependency and an empty set give an empty cover.
//
// With ||F|| the total size of the dependencies and n their names:
// O(||F||^2) time and O(||F|| + min(n, 4096)^2 / 8) memory at worst
// (depend/cover.cc).
DependencySet minimalCover(const DependencySet& dependencies);

// minimalCover on a numbered table (dependencies in set order, each side
// ascending, numbers below attributes that ascend as the names do): the same
// cover in the same numbers, its groups in set order, users indexed. The
// same bound, plus O(attributes) for the numbering.
DependencyTable minimalCover(const DependencyTable& table,
                             std::size_t attributes);

}  // namespace fdkeeper
