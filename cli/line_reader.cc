#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fdkeeper {

namespace {

// Bytes a line may take before it counts as too long: one past the limit,
// plus one for a CR that may stand before the LF.
constexpr std::size_t kTake = kMaxLine + 2;

// Large blocks make few reads; a block holds the longest line taken whole
// with room to spare, so that a line is never copied out of it
// (mined-1000000: one read of 14 MB in 56).
constexpr std::size_t kBlock = 1 << 18;
static_assert(kBlock >= 2 * kTake, "a block holds any line taken");

// Moves the untaken bytes to the front of the block and reads on after them.
// Returns false when no byte came: at the end of the file or on an error.
bool readMore(LineReader& reader) {
  if (reader.failsAfterBlock) reader.broken = true;
  if (reader.broken) return false;
  const std::size_t kept = reader.filled - reader.next;
  reader.nulKnown = false;
  std::memmove(reader.block.data(), reader.block.data() + reader.next, kept);
  reader.next = 0;
  reader.filled = kept;
  const std::size_t got =
      std::fread(reader.block.data() + kept, 1, kBlock - kept, reader.file);
  if (std::ferror(reader.file)) {
    if (got > 0) {
      reader.failsAfterBlock = true;
    } else {
      reader.broken = true;
    }
  }
  reader.filled += got;
  return got > 0;
}

}  // namespace

bool openLines(const char* path, LineReader& reader) {
  reader = LineReader{};
  reader.file = std::fopen(path, "rb");
  if (reader.file == nullptr) return false;
  std::error_code unknown;
  const auto size = std::filesystem::file_size(path, unknown);
  if (!unknown) reader.size = static_cast<std::size_t>(size);
  reader.block.resize(kBlock + kLineSlack);
  readMore(reader);
  return true;
}

std::string_view nextLine(LineReader& reader) {
  reader.cutAtNul = false;
  if (reader.atEnd || reader.failed) return {};
  // The untaken bytes already searched for an LF, so that a line over the
  // end of a block is searched once.
  std::size_t searched = 0;
  std::size_t length = 0;
  bool ended = false;
  for (;;) {
    const char* from = reader.block.data() + reader.next;
    const std::size_t within = std::min(reader.filled - reader.next, kTake);
    const void* lf = std::memchr(from + searched, '\n', within - searched);
    if (lf != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      ended = true;
      break;
    }
    // Anything at that length is too long whatever follows.
    if (within == kTake) {
      length = kTake;
      break;
    }
    searched = within;
    if (!readMore(reader)) {
      reader.atEnd = true;
      length = within;
      break;
    }
  }
  const char* line = reader.block.data() + reader.next;
  reader.next += length + (ended ? 1 : 0);
  if (ended || length > 0) ++reader.lines;
  // The CR of a CR LF pair belongs to the line end, not to the line.
  if (ended && length > 0 && line[length - 1] == '\r') --length;
  if (length > kMaxLine) {
    length = kMaxLine;
    reader.failed = true;
  }
  // The line is taken from the buffer up to its first NUL.
  const auto lineAt = static_cast<std::size_t>(line - reader.block.data());
  if (!reader.nulKnown || reader.nulAt < lineAt) {
    const void* nul = std::memchr(line, '\0', reader.filled - lineAt);
    reader.nulAt =
        nul == nullptr
            ? reader.filled
            : static_cast<std::size_t>(static_cast<const char*>(nul) -
                                       reader.block.data());
    reader.nulKnown = true;
  }
  if (reader.nulAt < lineAt + length) {
    length = reader.nulAt - lineAt;
    reader.cutAtNul = true;
  }
  return {line, length};
}

void readLine(LineReader& reader, std::string& line) {
  line.assign(nextLine(reader));
}

bool closeLines(LineReader& reader) {
  if (reader.file == nullptr) return !reader.broken;
  // A failure in bytes never taken is never met (see failsAfterBlock).
  std::fclose(reader.file);
  reader.file = nullptr;
  return !reader.broken;
}

}  // namespace fdkeeper
