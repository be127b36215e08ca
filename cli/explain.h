// The explanation of a verdict: which dependencies are lost, and how far the
// reach of each one got.
#pragma once

#include <cstddef>
#include <ostream>

#include "cli/sections.h"
#include "depend/preserve.h"

namespace fdkeeper {

// The most names that the reaches of one block show in full unless asked for
// all: the reaches of a ladder grow with the square of the source (5,000
// rungs reach 12.5 million names), and past this many they are no longer
// read but scrolled.
inline constexpr std::size_t kExplainNameLimit = 100000;

// Writes one line per dependency of the source read, in set order: the
// dependency, then "preserved", or "lost: reach {...}; missing {...}" with
// its final reach and the names of its right side outside that reach. A
// last line counts the dependencies and the lost ones: "2 dependencies, 1
// lost", "1 dependency, 0 lost". When the reaches of the lost ones hold more
// than limit names in all, each shows its size instead ("lost: reach of 5003
// names; missing {...}"), and a line before the last gives their total and
// how to see them ("FDKEEPER_EXPLAIN=full"). The walk, forEachLoss's time,
// holds the losses' missing names and at most limit names of reaches; the
// lines go out once it is done, in set order, whatever order the walk
// handed the losses in.
void writeExplainBlockWithin(std::ostream& out, const Sections& sections,
                             std::size_t limit);

// The block of --explain within kExplainNameLimit, or in full when the
// environment variable FDKEEPER_EXPLAIN is "full".
void writeExplainBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
