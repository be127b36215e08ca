/*
 * Checks how the line reader splits a file: which bytes end or cut a line, what reads past the end
 * give, and how over-long lines and unreadable paths show up. Most tests go through readLines,
 * which writes the bytes to a scratch file, opens it, makes a fixed number of reads and returns
 * the lines with the reader's flags. The last two call openLines directly, since there the opening
 * itself is tested.
 */
#include "cli/line_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace fdkeeper {
namespace {

struct Reads {
  std::vector<std::string> lines;
  bool atEnd, failed;
};

// Reads count lines from a file that holds bytes.
Reads readLines(const std::string& bytes, int count) {
  const testing_support::ScratchFolder scratch;
  const std::string path = (scratch.path() / "source").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before openLines reads it.
  std::ofstream(path, std::ios::binary) << bytes;
  LineReader reader;
  EXPECT_TRUE(openLines(path.c_str(), reader));
  Reads reads{{}, false, false};
  std::string line;
  for (int i = 0; i < count; ++i) {
    readLine(reader, line);
    reads.lines.push_back(line);
  }
  reads.atEnd = reader.atEnd;
  reads.failed = reader.failed;
  EXPECT_TRUE(closeLines(reader));
  return reads;
}

TEST(LineReader, LineEnds) {
  using Lines = std::vector<std::string>;
  // Strings holding NULs pass their length, or the literal would stop at its first NUL. A trailing
  // "" in want is a read past the last line.
  static const struct {
    const char* name;
    std::string bytes;
    Lines want;
  } cases[] = {
      {"LF", "A\nB\n", {"A", "B", ""}},
      {"CR LF", "A\r\nB\r\n", {"A", "B", ""}},
      {"lone CR stays", "A\rB\n\r", {"A\rB", "\r", ""}},
      {"CR CR LF keeps one", "A\r\r\n", {"A\r", ""}},
      {"no final LF", "A\nB", {"A", "B", ""}},
      {"empty lines", "\n\nA", {"", "", "A"}},
      {"NUL ends the line", std::string("A\0B\nC\n", 6), {"A", "C", ""}},
      {"NUL first", std::string("\0B\nC\n", 5), {"", "C", ""}},
      {"NULs in several lines",
       std::string("A\0B\nC\nD\0\0E\n\0\nF\n", 15),
       {"A", "C", "D", "", "F", ""}},
      {"empty file", "", {"", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, readLines(c.bytes, static_cast<int>(c.want.size())).lines)
        << c.name;
  }
}

// The limit leaves out the line end: kMaxLine bytes plus CR LF pass, but with a lone CR at the end
// of the file they are one byte too long.
TEST(LineReader, LongLines) {
  const std::string full(kMaxLine, 'x');
  static const struct {
    const char* name;
    std::string bytes;
    std::string first;
    bool failed;
  } cases[] = {
      {"longest line", full + "\nB\n", full, false},
      {"longest line with CR LF", full + "\r\nB\n", full, false},
      {"longest line at the end", full, full, false},
      {"one byte too long", full + "y\nB\n", full, true},
      {"CR without LF counts", full + "\r", full, true},
      {"CR before LF too long", full + "y\r\nB\n", full, true},
      {"far too long", std::string(200000, 'z') + "\nB\n",
       std::string(kMaxLine, 'z'), true},
  };
  for (const auto& c : cases) {
    const Reads reads = readLines(c.bytes, 3);
    EXPECT_EQ(c.first, reads.lines[0]) << c.name;
    EXPECT_EQ(c.failed, reads.failed) << c.name;
    // After a cut line every read is empty; otherwise B follows, if present.
    if (c.failed) {
      EXPECT_EQ("", reads.lines[1]) << c.name;
    }
    EXPECT_EQ("", reads.lines[2]) << c.name;
  }
}

// Ten lines of 30002 bytes make 300020, so with blocks of 256 KB the ninth line, from byte 240016,
// runs over the boundary at 262144.
TEST(LineReader, LineOverBlockBoundaries) {
  const std::string longLine(30000, 'q');
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += longLine + "\r\n";
  const Reads reads = readLines(bytes, 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(longLine, reads.lines[i]) << i;
  EXPECT_EQ("", reads.lines[10]);
  EXPECT_TRUE(reads.atEnd);
}

// NULs are searched a block at a time: lines over the block boundaries,
// every other one with a NUL somewhere, are each cut at their own NUL and
// the lines between them kept whole.
TEST(LineReader, NulsOverBlockBoundaries) {
  std::string bytes;
  std::vector<std::string> want;
  for (std::size_t i = 0; i < 20; ++i) {
    std::string line(30000, 'q');
    if (i % 2 == 1) {
      // The cut moves with each line: at 1237 in the second, at 19 * 1237 = 23503 in the last.
      const std::size_t at = i * 1237 % line.size();
      line[at] = '\0';
      want.push_back(line.substr(0, at));
    } else {
      want.push_back(line);
    }
    bytes += line + "\n";
  }
  const Reads reads = readLines(bytes, 21);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(want[i], reads.lines[i]) << i;
  }
  EXPECT_TRUE(reads.atEnd);
}

// A directory opens for reading on Linux but cannot be read; broken is set before any readLine
// call, and closeLines returns false.
TEST(LineReader, DirectoryIsBroken) {
  const testing_support::ScratchFolder scratch;
  LineReader reader;
  ASSERT_TRUE(openLines(scratch.path().c_str(), reader));
  EXPECT_TRUE(reader.broken);
  EXPECT_FALSE(closeLines(reader));
}

TEST(LineReader, MissingFileDoesNotOpen) {
  LineReader reader;
  EXPECT_FALSE(openLines("/nonexistent/fdkeeper/input", reader));
}

}  // namespace
}  // namespace fdkeeper
