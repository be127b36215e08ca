// Attribute sets as bit vectors: bit i stands for the i-th element of some
// list of attributes, such as the members of a component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdkeeper {

using Bits = std::vector<std::uint64_t>;

// Returns how many words hold one bit for each of count elements.
inline std::size_t wordsFor(std::size_t count) { return (count + 63) / 64; }

inline bool hasBit(const Bits& bits, int i) {
  return (bits[static_cast<std::size_t>(i) >> 6] >> (i & 63)) & 1u;
}

inline void setBit(Bits& bits, int i) {
  bits[static_cast<std::size_t>(i) >> 6] |= std::uint64_t{1} << (i & 63);
}

// Calls visit with the position of every set bit, in ascending order.
template <typename Visit>
void forEachBit(const Bits& bits, Visit visit) {
  for (std::size_t w = 0; w < bits.size(); ++w) {
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
      visit(static_cast<int>(w * 64) + __builtin_ctzll(word));
    }
  }
}

}  // namespace fdkeeper
