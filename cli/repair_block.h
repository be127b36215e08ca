// The block of --repair: the components to add so that the decomposition
// preserves every dependency and has a lossless join.
#pragma once

#include <ostream>

#include "cli/sections.h"
#include "depend/types.h"

namespace fdkeeper {

// Writes "add {A, B}" for each added component, in set order, then
// "N components added" ("1 component added"), or "nothing to add" alone.
void writeAdded(std::ostream& out, const Decomposition& added);

// Repairs the decomposition and writes what it adds: the block of --repair.
void writeRepairBlock(std::ostream& out, const Decomposition& decomposition,
                      const DependencySet& dependencies);

// The block of --repair from the numbered source the run read.
void writeRepairBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
