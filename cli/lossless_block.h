// The block of --lossless: the verdict on the join and the chased tableau
// that proves it.
#pragma once

#include <cstddef>
#include <ostream>

#include "cli/sections.h"
#include "depend/lossless.h"
#include "depend/source.h"
#include "depend/types.h"

namespace fdkeeper {

// Writes "lossless join" or "lossy join", the line "columns {...}" with the
// schema, one line per row, "{A, B}: a a b1" (the component, then one symbol
// per column), and a last line: the row that became all a, the names in no
// component ("in no component: {E}"), or else why the tableau is a
// counterexample.
void writeTableau(std::ostream& out, const Tableau& tableau);

// The most cells of a tableau that the block shows in full unless asked
// for the whole: a tableau grows with rows times columns, not with the
// source, and past this size it is no longer read but scrolled.
inline constexpr std::size_t kTableauCellLimit = 100000;

// Writes the block of --lossless. Up to limit cells, the chased tableau as
// writeTableau does. Beyond it, the verdict line, then instead of the cells a
// shorter proof: for a lossless join the row that is all a and the
// dependencies that make it so, in the order of their first use (chasing
// with them in that order, pass after pass, makes it all a again); for a lossy
// join the names of the dependencies in no component, if any, which settle it
// with no chase; then the tableau's size and how to see the whole
// ("FDKEEPER_TABLEAU=full"). Costs chaseCells' time and memory up to
// kTableauCellLimit cells, chaseSource's past it, and the cells written.
void writeLosslessBlockWithin(std::ostream& out, const Source& source,
                              std::size_t limit);

// The same block for the sets, numbered first.
void writeLosslessBlockWithin(std::ostream& out,
                              const Decomposition& decomposition,
                              const DependencySet& dependencies,
                              std::size_t limit);

// The block of --lossless within kTableauCellLimit, or in full when the
// environment variable FDKEEPER_TABLEAU is "full".
void writeLosslessBlock(std::ostream& out, const Sections& sections);
void writeLosslessBlock(std::ostream& out, const Decomposition& decomposition,
                        const DependencySet& dependencies);

}  // namespace fdkeeper
