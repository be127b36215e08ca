// Reads the decomposition and dependency sections of a source file into
// attribute numbers and echoes every line it takes into the report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cli/line_reader.h"
#include "depend/reach.h"
#include "depend/source.h"

namespace fdkeeper {

// Lines read in a way that a user may not mean, by kind.
enum class LineKind : unsigned char {
  kEmptyFirst,        // the first line is empty: it is the whole decomposition
  kSpaces,            // a component line of spaces: the empty name
  kDependencySpaces,  // a dependency line of spaces: the empty dependency
  kNoArrow,           // a dependency line without "->"
  kSeveralArrows,     // a dependency line with more than one "->"
  kOtherArrow,        // no "->", but "=>" or the bytes of a Unicode arrow
  kNul,               // a NUL byte ended the line early
  kCut,               // the line was cut at kMaxLine bytes
  kComponentArrow,    // a component line holding "->"
};
inline constexpr std::size_t kLineKinds = 9;

// The first kKeptLines lines of one kind, and how many there were in all: a
// file of a million lines without "->" keeps fifty numbers.
inline constexpr std::size_t kKeptLines = 50;
struct LineMarks {
  std::vector<std::size_t> lines;
  std::size_t count = 0;
};

// What reading saw that the sets do not show, recorded at the cost of a
// check per line and per name read. Lines are numbered from 1; line 0
// stands for a line the file did not have (the first line of an empty file,
// the first dependency line at its end), or for none.
struct Reading {
  std::size_t lines = 0;  // lines read in the two sections and between them
  // By name number: the first component line, and the first dependency
  // line, that the name stands on (0 for none).
  std::vector<std::size_t> componentLineOf, dependencyLineOf;
  std::array<LineMarks, kLineKinds> marks;
  // The dependency section ended at an empty line, so more may follow.
  bool endedAtEmptyLine = false;
  // Filled by countUnread: the lines after that empty line that are not
  // empty, and the number of the first of them.
  std::size_t unreadLines = 0;
  std::size_t firstUnread = 0;

  LineMarks& operator[](LineKind kind) {
    return marks[static_cast<std::size_t>(kind)];
  }
  const LineMarks& operator[](LineKind kind) const {
    return marks[static_cast<std::size_t>(kind)];
  }
};

struct Sections {
  Source source;
  Reading reading;
  // The verdict, once the run has written it: a block that needs it takes
  // it from here instead of deciding again (--repair on page-10000: 5.70e8
  // instructions, 5.78e8 deciding again). Unset, a block decides for itself.
  std::optional<bool> preserved{};
  // The engine that verdict came from, over source, which it reads in place
  // (so the sections stay where they are while it lives): --explain walks
  // on with it instead of building its tables again (page-10000 with
  // --explain: 3.80e8 instructions, 3.88e8 with tables built twice).
  std::shared_ptr<Reach> verdictEngine{};
};

// Reads from the first line of the input: the decomposition section up to its
// first empty line, any empty lines after it, and the dependency section up to
// its first empty line. Writes each taken line to report as it was read, with
// one empty line after each section; nothing after the dependency section is
// read. Lines are views into the reader's block, the echo goes out in large
// blocks, and each name is numbered as its line is read, so that no string
// is made per line or per name: O(b) time for b bytes read, plus
// finishSource's (depend/source.h), and O(b) memory beside the source.
Sections readSections(LineReader& input, std::FILE* report);

// Reads on past the dependency section to count the lines there that are not
// empty, for the warnings; the report does not change. A read error there is
// forgotten, since the report was whole without those lines. Time linear in
// the bytes read, memory one line.
void countUnread(LineReader& input, Reading& reading);

}  // namespace fdkeeper
