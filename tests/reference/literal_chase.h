// The chase of a decomposition's tableau in its literal form: pass after pass
// over every dependency and every pair of rows until a pass changes nothing.
// Slow and plain, for small inputs: the model the engine in depend/ must
// agree with.
#pragma once

#include <vector>

#include "depend/types.h"

namespace fdkeeper::literal {

// Returns the chased tableau over columns (every name of the dependencies
// must be among them), one row per component in order: row[j] is 0 for a and
// k for b<k>. When two rows agree on the left side of a dependency and differ
// in a column of its right side, the higher symbol of the two is replaced by
// the lower one everywhere in that column.
std::vector<std::vector<int>> chase(const Decomposition& decomposition,
                                    const DependencySet& dependencies,
                                    const std::vector<Attribute>& columns);

// Returns true when the chase over the schema, a column for every name of
// the components and the dependencies, ends with a row of all a.
bool lossless(const Decomposition& decomposition,
              const DependencySet& dependencies);

}  // namespace fdkeeper::literal
