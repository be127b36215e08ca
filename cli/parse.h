// Parsers that turn one line of a source file into a value of the data model,
// and the string helpers they share. Parsing never fails: a line of the wrong
// shape still yields a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "depend/types.h"

namespace fdkeeper {

// Returns text without its leading and trailing spaces (0x20 only; tabs stay).
std::string trim(const std::string& text);

// Returns how many times pattern occurs in text, counting non-overlapping
// matches from the left. pattern must not be empty.
int countString(const std::string& text, const std::string& pattern);

// Returns the trimmed pieces of text between occurrences of delimiter: one more
// piece than there are occurrences, an empty piece where two touch.
std::vector<std::string> split(const std::string& text,
                               const std::string& delimiter);

// Calls take(name) for each comma-separated name of list, trimmed, left to
// right: one more than there are commas, an empty name where two touch. The
// views point into list. One pass over list, with no allocation: the run
// reads every name of a source through it.
template <typename Take>
void forEachName(std::string_view list, Take&& take) {
  const char* at = list.data();
  const char* const end = at + list.size();
  for (;;) {
    const char* first = at;
    while (at != end && *at != ',') ++at;
    const char* last = at;
    while (first != last && *first == ' ') ++first;
    while (last != first && last[-1] == ' ') --last;
    take(std::string_view(first, static_cast<std::size_t>(last - first)));
    if (at == end) return;
    ++at;
  }
}

// The bytes of a line that shape a dependency line, one bit a byte (bit i
// for line[i]), read eight bytes a step with no branch on a byte: names are
// a few bytes long, and a branch at each comma was mispredicted often enough
// to cost more than the bytes (bench family: throughput, plain / cat).
struct LineMasks {
  std::uint64_t comma = 0, dash = 0, greater = 0, space = 0;
};

// Lines of at most this many bytes have masks.
inline constexpr std::size_t kMaskedLine = 64;

// Returns true on a machine that stores the lowest byte of a word first, as
// the masks and the loads of names read them.
inline bool littleEndian() {
  const std::uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Returns 0x80 in each byte of word that is byte, else 0, exactly: with no
// borrow from one byte into the next.
inline std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t y = word ^ (0x0101010101010101u * byte);
  return ~(((y & kLow7) + kLow7) | y | kLow7);
}

// The high bits of the eight bytes of a word, byte i at bit i.
inline std::uint64_t highBits(std::uint64_t word) {
  return ((word >> 7) * 0x0102040810204080u) >> 56;
}

// Returns the masks of a line of at most kMaskedLine bytes, on a
// little-endian machine; space is only told apart from 0. With padded, at
// least 7 readable bytes follow the line (see kLineSlack) and its last
// bytes are read in one load.
inline LineMasks lineMasks(std::string_view line, bool padded) {
  LineMasks masks;
  std::size_t at = 0;
  std::uint64_t word;
  for (; at + 8 <= line.size(); at += 8) {
    std::memcpy(&word, line.data() + at, 8);
    masks.comma |= highBits(bytesEqual(word, ',')) << at;
    masks.dash |= highBits(bytesEqual(word, '-')) << at;
    masks.greater |= highBits(bytesEqual(word, '>')) << at;
    masks.space |= bytesEqual(word, ' ');
  }
  if (at < line.size()) {
    const std::size_t rest = line.size() - at;
    word = 0;
    std::memcpy(&word, line.data() + at, padded ? 8 : rest);
    // The bytes past the line belong to no mask.
    const std::uint64_t within = (std::uint64_t{1} << (8 * rest)) - 1;
    masks.comma |= highBits(bytesEqual(word, ',') & within) << at;
    masks.dash |= highBits(bytesEqual(word, '-') & within) << at;
    masks.greater |= highBits(bytesEqual(word, '>') & within) << at;
    masks.space |= bytesEqual(word, ' ') & within;
  }
  return masks;
}

// Appends to names the names forEachName gives.
void splitNames(std::string_view list, std::vector<std::string_view>& names);

// Sets left and right to the two sides of a dependency line and returns true
// when it holds exactly one "->"; returns false otherwise, for a line that
// gives the empty dependency.
bool splitSides(std::string_view line, std::string_view& left,
                std::string_view& right);

// The one reading of a dependency line, for the run and readDependency
// alike: when the line holds exactly one "->", calls take(name) for each
// name of its left side as forEachName gives them, then endSide(), then the
// same for its right side, and returns true; returns false, having called
// nothing, for any other line. padded as for lineMasks. A line of at most
// kMaskedLine bytes with no space, as nearly every line of a mined source
// is, is split at the places its masks give, with no search of its bytes
// (mined-1000000: 1.40e9 instructions in all, 1.30e9 so; bench family:
// throughput, plain / cat).
template <typename Take, typename EndSide>
bool forEachSideName(std::string_view line, bool padded, Take&& take,
                     EndSide&& endSide) {
  std::string_view left, right;
  if (line.size() <= kMaskedLine && littleEndian()) {
    const LineMasks masks = lineMasks(line, padded);
    const std::uint64_t arrow = masks.dash & (masks.greater >> 1);
    if (arrow == 0 || (arrow & (arrow - 1)) != 0) return false;
    // Spaces to trim: the sides, as the masks place the arrow.
    if (masks.space != 0) {
      const auto at = static_cast<std::size_t>(__builtin_ctzll(arrow));
      left = line.substr(0, at);
      right = line.substr(at + 2);
    } else {
      std::size_t begin = 0;
      for (std::uint64_t ends = masks.comma | arrow;; ends &= ends - 1) {
        const std::size_t end =
            ends == 0 ? line.size()
                      : static_cast<std::size_t>(__builtin_ctzll(ends));
        take(line.substr(begin, end - begin));
        if (ends == 0) break;
        if ((ends & (~ends + 1)) == arrow) {
          endSide();
          begin = end + 2;
        } else {
          begin = end + 1;
        }
      }
      endSide();
      return true;
    }
  } else if (!splitSides(line, left, right)) {
    return false;
  }
  forEachName(left, take);
  endSide();
  forEachName(right, take);
  endSide();
  return true;
}

// Returns the component a line names: its comma-separated names, trimmed. A
// line without a comma gives a component of its one trimmed name.
AttributeSet readDecomp(const std::string& line);

// Returns the dependency a line names: comma-separated names on both sides of
// exactly one "->". A line with no "->" or with several gives the empty
// dependency; an empty side gives the empty name.
Dependency readDependency(const std::string& line);

}  // namespace fdkeeper
