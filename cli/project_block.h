// The block of --project: the dependencies that hold on each component and
// on the schema, as a minimum cover of each.
#pragma once

#include <ostream>

#include "cli/sections.h"

namespace fdkeeper {

// Writes, for each component and then for the schema (prefixed "schema "),
// "<relation>: <count>" and its dependencies one a line, indented; a
// relation whose projection grew past the budget says so and lists the
// dependencies of the minimal cover within it, which hold. Time and memory
// those of visitProjections (depend/projected.h), beside the text written.
void writeProjectBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
