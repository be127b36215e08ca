// The block of --cover: a minimum cover of the source's dependencies, and
// the steps that lead to it from the dependencies as given.
#pragma once

#include <ostream>

#include "cli/sections.h"

namespace fdkeeper {

// Writes a line saying what the cover is, the cover one dependency a line
// in set order, the count "2 dependencies, from 5", then "steps:" and one
// step a line, in an order in which each holds where it stands. Time and
// memory those of minimumCover and visitCoverSteps
// (depend/minimum_cover.h), beside the text written.
void writeCoverBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
