// Reads the decomposition and dependency sections of a source file into
// attribute numbers and echoes every line it takes into the report.
#pragma once

#include <cstdio>

#include "cli/line_reader.h"
#include "depend/source.h"

namespace fdkeeper {

struct Sections {
  Source source;
};

// Reads from the first line of the input: the decomposition section up to its
// first empty line, any empty lines after it, and the dependency section up to
// its first empty line. Writes each taken line to report as it was read, with
// one empty line after each section; nothing after the dependency section is
// read. Each name is numbered as its line is read, so that no set of strings
// is built: O(b + s log s) time for b bytes and s names read, O(b) memory
// (with every name distinct) beside the source.
Sections readSections(LineReader& input, std::FILE* report);

}  // namespace fdkeeper
