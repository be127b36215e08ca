#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fdkeeper {

namespace {

constexpr std::size_t kBlock = 1 << 16;

// Returns false when no byte is left: at the end of the file or on an error.
bool refill(LineReader& reader) {
  if (reader.broken) return false;
  reader.next = 0;
  reader.filled = std::fread(reader.block.data(), 1, kBlock, reader.file);
  if (std::ferror(reader.file)) reader.broken = true;
  return reader.filled > 0;
}

}  // namespace

bool openLines(const char* path, LineReader& reader) {
  reader = LineReader{};
  reader.file = std::fopen(path, "rb");
  if (reader.file == nullptr) return false;
  std::error_code unknown;
  const auto size = std::filesystem::file_size(path, unknown);
  if (!unknown) reader.size = static_cast<std::size_t>(size);
  reader.block.resize(kBlock);
  refill(reader);
  return true;
}

void readLine(LineReader& reader, std::string& line) {
  line.clear();
  reader.cutAtNul = false;
  if (reader.atEnd || reader.failed) return;
  // Take one byte past the limit plus one for a CR that may stand before the
  // LF; anything at that length is too long whatever follows.
  constexpr std::size_t kTake = kMaxLine + 2;
  bool ended = false;
  bool took = false;
  while (!ended && line.size() < kTake) {
    if (reader.next == reader.filled && !refill(reader)) {
      reader.atEnd = true;
      break;
    }
    const char* from = reader.block.data() + reader.next;
    std::size_t length = reader.filled - reader.next;
    length = std::min(length, kTake - line.size());
    const void* lf = std::memchr(from, '\n', length);
    if (lf != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      ended = true;
    }
    line.append(from, length);
    reader.next += length + (ended ? 1 : 0);
    took = true;
  }
  if (took) ++reader.lines;
  // The CR of a CR LF pair belongs to the line end, not to the line.
  if (ended && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxLine) {
    line.resize(kMaxLine);
    reader.failed = true;
  }
  // The line is taken from the buffer up to its first NUL.
  const auto nul = line.find('\0');
  if (nul != std::string::npos) {
    line.resize(nul);
    reader.cutAtNul = true;
  }
}

bool closeLines(LineReader& reader) {
  if (reader.file == nullptr) return !reader.broken;
  if (std::ferror(reader.file)) reader.broken = true;
  std::fclose(reader.file);
  reader.file = nullptr;
  return !reader.broken;
}

}  // namespace fdkeeper
