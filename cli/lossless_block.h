// The block of --lossless: the verdict on the join and the chased tableau
// that proves it.
#pragma once

#include <ostream>

#include "depend/lossless.h"
#include "depend/types.h"

namespace fdkeeper {

// Writes "lossless join" or "lossy join", the line "columns {...}" with the
// schema, one line per row, "{A, B}: a a b1" (the component, then one symbol
// per column), and a last line: the row that became all a, the names in no
// component ("in no component: {E}"), or else why the tableau is a
// counterexample.
void writeTableau(std::ostream& out, const Tableau& tableau);

// Chases the decomposition's tableau and writes it: the block of --lossless.
void writeLosslessBlock(std::ostream& out, const Decomposition& decomposition,
                        const DependencySet& dependencies);

}  // namespace fdkeeper
