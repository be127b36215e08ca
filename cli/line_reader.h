// Reads a source file line by line with the tool's line rules: LF or CR LF
// ends a line, a line holds at most kMaxLine bytes, a NUL ends it early.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fdkeeper {

// The line buffer holds 32000 characters with a terminating NUL, so a line
// holds at most 31999. Longer lines are cut, and reading stops there.
inline constexpr std::size_t kMaxLine = 31999;

// Every line nextLine returns is followed in the reader's block by at least
// this many readable bytes, so that a line may be read eight bytes a load.
inline constexpr std::size_t kLineSlack = 8;

struct LineReader {
  std::FILE* file = nullptr;
  // Bytes read from the file, not yet taken, and kLineSlack bytes more.
  std::vector<char> block;
  std::size_t next = 0;    // first untaken byte of block
  std::size_t filled = 0;  // bytes of block that hold data
  bool atEnd = false;      // the input is exhausted
  bool failed = false;     // a line was too long; every later read is empty
  bool broken = false;     // the file could not be read
  std::size_t size = 0;    // the file's size when known, else 0
  std::size_t lines = 0;   // lines read so far: the number of the last one
  bool cutAtNul = false;   // the last line read held a NUL and ends there
  // A read failed after giving the bytes held: the file counts as broken
  // once they are taken, as it would with blocks ending at the failure.
  bool failsAfterBlock = false;
  // The first NUL of block from the last line searched, or filled for none,
  // known while nulKnown: one search a block, not one a line, in a file with
  // no NUL (mined-1000000: a million calls to memchr fewer, 1 % of the
  // instructions; bench family: throughput, plain / cat).
  std::size_t nulAt = 0;
  bool nulKnown = false;
};

// Opens path for reading and reads its first block, so that a file that
// cannot be read at all (a directory) shows as broken before anything else
// happens. Returns false, with nothing left open, when path cannot be opened.
bool openLines(const char* path, LineReader& reader);

// Returns the next line of the input as a view into the reader's block,
// valid until the next call. At the end of the input, and after a line that
// was too long, the line is empty and not counted in reader.lines. Time
// linear in the bytes taken, over the calls of a run (a block is searched
// for NULs once); memory one block, which holds any line whole.
std::string_view nextLine(LineReader& reader);

// nextLine, copied into line.
void readLine(LineReader& reader, std::string& line);

// Closes the file; returns false when reading it failed at any point.
bool closeLines(LineReader& reader);

}  // namespace fdkeeper
