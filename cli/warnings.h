// The warnings on a source: what was read in a way its writer may not mean
// (a missing "->", a line of spaces, lines left unread, names that differ
// only in letter case...). The block of --warnings, which the page shows too.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/sections.h"

namespace fdkeeper {

// One warning: the line it is about (from 1; 0 for the source as a whole)
// and what was read there, and why it may not be meant.
struct Warning {
  std::size_t line;
  std::string text;
};

// Returns the warnings on what the run read, the source-wide ones first, then
// by line. Time O(n log n) and memory O(n) for n names, beside the source.
std::vector<Warning> findWarnings(const Sections& sections);

// Writes one line per warning, "line <N>: ..." or "source: ...", and a last
// line that counts them, or "no warnings": the block of --warnings.
void writeWarningsBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
