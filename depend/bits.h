// Attribute sets as bit vectors over attribute numbers
// (depend/attribute_index.h), the representation the engine's inner loops work
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdkeeper {

// Bit n of word n / 64 stands for the attribute numbered n.
using Bits = std::vector<std::uint64_t>;

// Returns how many words hold one bit for each of count attributes.
inline std::size_t wordsFor(std::size_t count) { return (count + 63) / 64; }

inline bool hasBit(const Bits& bits, int n) {
  return (bits[static_cast<std::size_t>(n) >> 6] >> (n & 63)) & 1u;
}

inline void setBit(Bits& bits, int n) {
  bits[static_cast<std::size_t>(n) >> 6] |= std::uint64_t{1} << (n & 63);
}

// Returns true when every bit of a is set in b; both have the same length.
inline bool within(const Bits& a, const Bits& b) {
  for (std::size_t w = 0; w < a.size(); ++w) {
    if ((a[w] & ~b[w]) != 0) return false;
  }
  return true;
}

// Calls visit with the number of every set bit of word w, in ascending order.
template <typename Visit>
void forEachBitOfWord(std::uint64_t word, std::size_t w, Visit visit) {
  while (word != 0) {
    visit(static_cast<int>(w * 64) + __builtin_ctzll(word));
    word &= word - 1;
  }
}

// Calls visit with the number of every set bit, in ascending order.
template <typename Visit>
void forEachBit(const Bits& bits, Visit visit) {
  for (std::size_t w = 0; w < bits.size(); ++w) {
    forEachBitOfWord(bits[w], w, visit);
  }
}

}  // namespace fdkeeper
