// The explanation of a verdict: which dependencies are lost, and how far the
// reach of each one got.
#pragma once

#include <ostream>

#include "cli/sections.h"
#include "depend/preserve.h"

namespace fdkeeper {

// Writes one line per dependency of the source read, in set order: the
// dependency, then "preserved", or "lost: reach {...}; missing {...}" with
// its final reach and the names of its right side outside that reach. A
// last line counts the dependencies and the lost ones: "2 dependencies, 1
// lost", "1 dependency, 0 lost". The block of --explain: one reach is held
// at a time, and the lines go out as they are made.
void writeExplainBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
