// The block of --decompose: designs from scratch for the schema of the
// source (every name; its components play no part), a 3NF synthesis and a
// BCNF decomposition, each property checked by the engines on the result,
// and whether some BCNF design preserves every dependency.
#pragma once

#include <ostream>

#include "cli/sections.h"

namespace fdkeeper {

// Writes a line naming the schema and the minimum cover; the synthesis: a
// line per class of left sides, the key added if any, then the forms, the
// join and the losses of the design; the splitting: how a split is chosen,
// a line per split, each final relation with its keys, then its forms, join
// and losses; and a line on a BCNF design that preserves every dependency.
// Time and memory those of minimumCover, synthesize, splitToBcnf,
// checkDesign and preservingBcnf (depend/decompose.h), beside the text.
void writeDecomposeBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
