/*
 * Stores sets in shared arrays under a budget, with a chain per key running from the newest set to
 * older ones. When a new set does not fit, all earlier ones are dropped at once.
 */
#include "depend/kept_sets.h"

#include <cstddef>
#include <cstdint>

namespace fdkeeper {

namespace reach_internal {

void forget(KeptSets& sets) {
  // Resets only the heads in use, so forgetting costs the sets kept, not the names.
  for (const Kept& k : sets.kept) sets.head[k.key] = -1;
  sets.kept.clear();
  sets.starts.clear();
  sets.bits.clear();
}

std::uint64_t* keepSet(KeptSets& sets, std::size_t names, std::size_t budget,
                       const int* first, const int* last, int key,
                       std::size_t size, std::size_t onRight) {
  const std::size_t words = wordsFor(names);
  const auto startSize = static_cast<std::size_t>(last - first);
  if (sets.bits.size() + sets.starts.size() + words + startSize > budget) {
    forget(sets);
    // Too large even alone: nothing is stored, and the earlier sets are already gone.
    if (words + startSize > budget) return nullptr;
  }
  if (sets.head.empty()) sets.head.assign(names, -1);
  Kept k{sets.head[key],
         static_cast<int>(sets.starts.size()),
         0,
         sets.bits.size(),
         key,
         size,
         onRight};
  sets.starts.insert(sets.starts.end(), first, last);
  k.startEnd = static_cast<int>(sets.starts.size());
  // Growth may move the array, so pointers returned earlier can dangle; bitsAt is an offset and
  // stays valid.
  sets.bits.resize(sets.bits.size() + words, 0);
  sets.head[key] = static_cast<int>(sets.kept.size());
  sets.kept.push_back(k);
  return sets.bits.data() + k.bitsAt;
}

}  // namespace reach_internal

}  // namespace fdkeeper
