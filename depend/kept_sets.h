// Sets of names kept as bits under a start they hold, within a budget past
// which all are forgotten: the reach's final reaches and closures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "depend/bits.h"

namespace fdkeeper {
namespace reach_internal {

// Sets of names kept as bits, each under a start that it holds and one name
// of the start, within a budget of words past which all are forgotten.
struct Kept {
  int next;                  // the next kept under the same name, or -1
  int startBegin, startEnd;  // in starts
  std::size_t bitsAt;        // in bits
  int key;                   // the start's name it is listed under
  std::size_t size, onRight;
};

struct KeptSets {
  std::vector<Kept> kept;
  std::vector<int> head, starts;  // head per name, once one is kept
  Bits bits;
};

// Returns the first set kept under name a whose start held(b) holds, or null.
template <typename Held>
const Kept* findSet(const KeptSets& sets, int a, Held held) {
  if (sets.head.empty()) return nullptr;
  for (int k = sets.head[a]; k >= 0; k = sets.kept[k].next) {
    const Kept& kept = sets.kept[k];
    bool all = true;
    for (int i = kept.startBegin; i < kept.startEnd && all; ++i) {
      all = held(sets.starts[i]);
    }
    if (all) return &kept;
  }
  return nullptr;
}

void forget(KeptSets& sets);

// Keeps a set of names under the start [first, last) and its name key, and
// returns its words (zero) to fill, or null when they exceed the budget.
std::uint64_t* keepSet(KeptSets& sets, std::size_t names, std::size_t budget,
                       const int* first, const int* last, int key,
                       std::size_t size, std::size_t onRight);

}  // namespace reach_internal
}  // namespace fdkeeper
