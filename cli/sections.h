// Reads the decomposition and dependency sections of a source file into the
// data model and echoes every line it takes into the report.
#pragma once

#include <cstdio>

#include "cli/line_reader.h"
#include "depend/types.h"

namespace fdkeeper {

struct Sections {
  Decomposition decomposition;
  DependencySet dependencies;
};

// Reads from the first line of the input: the decomposition section up to its
// first empty line, any empty lines after it, and the dependency section up to
// its first empty line. Writes each taken line to report as it was read, with
// one empty line after each section; nothing after the dependency section is
// read.
Sections readSections(LineReader& input, std::FILE* report);

}  // namespace fdkeeper
