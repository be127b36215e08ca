#include "depend/source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <utility>

namespace fdkeeper {

namespace {

// Names are short and any byte may differ: eight bytes a step, each step
// mixed by a multiply, so that a name costs a few instructions.
inline std::uint64_t hashOf(std::string_view name) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = name.size() * kMix;
  const char* at = name.data();
  std::size_t left = name.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    hash = (hash ^ word) * kMix;
    hash ^= hash >> 29;
  }
  // The last bytes in two loads that may overlap, or three for fewer than
  // four, as the length is mixed in already: no loop a byte at a time
  // (mined-100000: 3.2e7 instructions to intern, 2.8e7 so).
  std::uint64_t word = 0;
  if (left >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, at, 4);
    std::memcpy(&high, at + left - 4, 4);
    word = low | std::uint64_t{high} << 32;
  } else if (left > 0) {
    const auto byte = [&](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(at[i])};
    };
    word = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
  }
  hash = (hash ^ word) * kMix;
  return hash ^ (hash >> 32);
}

std::string_view nameOf(const SourceBuilder& b, std::size_t n) {
  const std::size_t begin = n == 0 ? 0 : b.nameEnds[n - 1];
  return {b.nameBytes.data() + begin, b.nameEnds[n] - begin};
}

constexpr std::uint64_t kTag = 0xFFFFFFFF00000000u;

void growSlots(SourceBuilder& b) {
  const std::size_t capacity = std::max<std::size_t>(64, 2 * b.slots.size());
  b.slots.assign(capacity, 0);
  for (std::size_t n = 0; n < b.nameEnds.size(); ++n) {
    const std::uint64_t hash = hashOf(nameOf(b, n));
    std::size_t slot = hash & (capacity - 1);
    while (b.slots[slot] != 0) slot = (slot + 1) & (capacity - 1);
    b.slots[slot] = (hash & kTag) | (n + 1);
  }
}

// Reads the set at records[at ..] into set, renumbered by rank, ascending
// and without repeats; returns the offset past its end.
std::size_t readSet(const Records& records, std::size_t at,
                    const std::vector<int>& rank, std::vector<int>& set) {
  const unsigned char* bytes = records.data();
  set.clear();
  for (unsigned byte = bytes[at++]; byte != 0; byte = bytes[at++]) {
    std::uint32_t value = byte & 0x7F;
    for (int shift = 7; byte & 0x80; shift += 7) {
      byte = bytes[at++];
      value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    }
    set.push_back(rank[value - 1]);
  }
  // Most sets hold a few names: an insertion sort, with no call, wins there.
  if (set.size() > 16) {
    std::sort(set.begin(), set.end());
  } else {
    for (std::size_t i = 1; i < set.size(); ++i) {
      const int value = set[i];
      std::size_t j = i;
      for (; j > 0 && set[j - 1] > value; --j) set[j] = set[j - 1];
      set[j] = value;
    }
  }
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return at;
}

// A record by its place in the records and the first of its numbers, in set
// order, as much as fits in 64 bits: each number + 1 in width bits, a 0
// after each set, so that a proper prefix sorts first. The low bit of at
// says that the whole record fits, so that an item equal to another by key
// is equal to it.
struct Item {
  std::uint64_t key;
  std::uint64_t at;  // offset << 1 | whole
};

// Sorts by key, most significant byte first, moving items in place within
// the buckets of the byte: 256 buckets fill at once, a cache line each, so
// that a pass costs a read and a write of each item, with no second array
// (copies-4096, whose records do not all fit their keys). Buckets of a few
// items are sorted by comparison.
void sortByKey(Item* first, Item* last, int shift) {
  for (;;) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size < 64 || shift < 0) {
      std::sort(first, last,
                [](const Item& x, const Item& y) { return x.key < y.key; });
      return;
    }
    std::size_t end[257] = {};
    for (const Item* item = first; item != last; ++item) {
      ++end[((item->key >> shift) & 0xFF) + 1];
    }
    // A byte every key shares sorts nothing.
    if (end[((first->key >> shift) & 0xFF) + 1] == size) {
      shift -= 8;
      continue;
    }
    for (int k = 0; k < 256; ++k) end[k + 1] += end[k];
    std::size_t next[256];
    std::copy(end, end + 256, next);
    for (int k = 0; k < 256; ++k) {
      while (next[k] < end[k + 1]) {
        Item item = first[next[k]];
        auto to = static_cast<int>((item.key >> shift) & 0xFF);
        while (to != k) {
          std::swap(item, first[next[to]++]);
          to = static_cast<int>((item.key >> shift) & 0xFF);
        }
        first[next[k]++] = item;
      }
    }
    for (int k = 0; k < 256; ++k) {
      sortByKey(first + end[k], first + end[k + 1], shift - 8);
    }
    return;
  }
}

// The width of a name's symbol in a key: enough for every number + 1 and 0.
int widthFor(std::size_t names) {
  int width = 1;
  while ((std::size_t{1} << width) <= names + 1) ++width;
  return width;
}

// Keys of 64 bits kept two ints a key in a std::vector<int>, read and
// written through memcpy, so that the storage goes on to serve a table of
// the source once the keys are spent: the sort's two arrays become the left
// sides and the users of the dependency table, whose pages are then taken
// once and not again (mined-1000000: 3,600 page faults fewer, at some
// microseconds each; bench family: throughput, plain / cat).
inline std::uint64_t keyIn(const int* words, std::size_t i) {
  std::uint64_t key;
  std::memcpy(&key, words + 2 * i, sizeof key);
  return key;
}
inline void putKey(int* words, std::size_t i, std::uint64_t key) {
  std::memcpy(words + 2 * i, &key, sizeof key);
}

// The records of one kind in set order: by their keys alone when every
// record fits whole in its key, as all do on the bench families
// (mined-1000000: 1,000,000 keys of 8 bytes, where items of 16 bytes took
// twice the memory and the sort's bandwidth); else by items.
struct Sorted {
  std::vector<int> keys;  // keyIn(keys.data(), i) for i below length
  std::size_t length = 0;
  std::vector<int> spare;  // the sort's other array, spent
  std::vector<Item> items;
  bool whole = true;  // keys holds them all
};

// Gives numbers, when empty, the storage of spare for count ints where it
// has the room and count fills at least an eighth of its size, the part
// whose pages were taken; spare is then spent. Storage whose pages the sort
// took costs no page fault. A table of far fewer records than were read
// keeps pages it never uses, but spent storage freed would go back to the
// system with its pages rather than serve what follows: up to eight times
// the table's size the pages kept cost less than the faults (local-1000000:
// 178,496 dependencies from 1,000,000 records, 600 page faults fewer than
// at a half, 2 MB more at the peak; bench family: throughput, plain / cat).
void reuse(std::vector<int>& spare, std::vector<int>& numbers,
           std::size_t count) {
  if (!numbers.empty() || count > spare.capacity() ||
      8 * count < spare.size()) {
    return;
  }
  numbers = std::move(spare);
  numbers.clear();
  spare = {};
}

// Returns the key of the record at records[at ..] of sides sets, setting
// whole to whether it fits; at moves past the record. A set of a few
// numbers is decoded, sorted and put in the key from an array on the stack,
// with no vector between, which took twice the instructions (mined-100000:
// 3.5e7 instructions to key 100,000 records, 2.9e7 so; bench family:
// throughput, plain / cat).
std::uint64_t keyAt(const Records& records, std::size_t& at, int sides,
                    const std::vector<int>& rank, int width,
                    std::vector<int>& set, bool& whole) {
  const int symbols = 64 / width;
  std::uint64_t key = 0;
  int room = symbols;
  whole = true;
  const auto put = [&](std::uint64_t symbol) {
    if (room == 0) {
      whole = false;
      return;
    }
    key = key << width | symbol;
    --room;
  };
  const unsigned char* bytes = records.data();
  constexpr int kFew = 16;
  int few[kFew];
  for (int side = 0; side < sides; ++side) {
    int count = 0;
    const std::size_t first = at;
    for (unsigned byte = bytes[at++]; byte != 0; byte = bytes[at++]) {
      std::uint32_t value = byte & 0x7F;
      for (int shift = 7; byte & 0x80; shift += 7) {
        byte = bytes[at++];
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      }
      if (count == kFew) break;
      few[count++] = rank[value - 1];
    }
    if (count == kFew) {
      // More than a few: readSet, from the start of the set.
      at = readSet(records, first, rank, set);
      for (std::size_t i = 0; i < set.size() && whole; ++i) {
        put(static_cast<std::uint64_t>(set[i]) + 1);
      }
    } else {
      for (int i = 1; i < count; ++i) {
        const int value = few[i];
        int j = i;
        for (; j > 0 && few[j - 1] > value; --j) few[j] = few[j - 1];
        few[j] = value;
      }
      for (int i = 0; i < count && whole; ++i) {
        if (i > 0 && few[i] == few[i - 1]) continue;
        put(static_cast<std::uint64_t>(few[i]) + 1);
      }
    }
    if (whole) put(0);
  }
  // Left-aligned, so that the first byte holds the first name.
  return key << (width * room + (64 - width * symbols));
}

// The place of the lowest set bit of a word that is not 0, by a de Bruijn
// sequence: standard C++17 has no such call.
inline int lowestBit(std::uint64_t word) {
  static constexpr int kPlace[64] = {
      0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,
      62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12, 5,
      63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11,
      46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
  return kPlace[((word & (~word + 1)) * 0x03F79D71B4CB0A89u) >> 58];
}

// keyAt for fewer than 64 names, whose numbers + 1 take a byte each: a set
// is gathered as a mask of its ranks and read out ascending, with no sort
// and no repeat to drop (mined-1000000: 61 names; bench family: throughput,
// plain / cat).
std::uint64_t keyOfMasks(const Records& records, std::size_t& at, int sides,
                         const std::vector<int>& rank, int width, bool& whole) {
  const int symbols = 64 / width;
  std::uint64_t key = 0;
  int room = symbols;
  whole = true;
  const unsigned char* bytes = records.data();
  for (int side = 0; side < sides; ++side) {
    std::uint64_t mask = 0;
    for (unsigned byte = bytes[at++]; byte != 0; byte = bytes[at++]) {
      mask |= std::uint64_t{1} << rank[byte - 1];
    }
    for (; mask != 0 && whole; mask &= mask - 1) {
      if (room == 0) {
        whole = false;
      } else {
        key = key << width | static_cast<std::uint64_t>(lowestBit(mask) + 1);
        --room;
      }
    }
    if (!whole) continue;
    if (room == 0) {
      whole = false;
    } else {
      key <<= width;
      --room;
    }
  }
  return key << (width * room + (64 - width * symbols));
}

// Sorts the size keys held in keys ascending, eleven bits a pass from the
// lowest bit that any key holds, each pass a read of the keys and a write in
// order of their digit into the other array: the writes go to 2,048 places
// at once, each in order, where the sort in place above swapped items in
// chains of cache misses (mined-1000000: 4 passes; bench family:
// throughput, plain / cat). The two arrays trade places after each pass
// that moved a key: keys holds the result, other what was spent.
void sortKeys(std::vector<int>& keys, std::vector<int>& other,
              std::size_t size) {
  if (size < 256) {
    std::vector<std::uint64_t> few(size);
    for (std::size_t i = 0; i < size; ++i) few[i] = keyIn(keys.data(), i);
    std::sort(few.begin(), few.end());
    for (std::size_t i = 0; i < size; ++i) putKey(keys.data(), i, few[i]);
    return;
  }
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < size; ++i) any |= keyIn(keys.data(), i);
  if (any == 0) return;
  int low = 0;
  while (((any >> low) & 1) == 0) ++low;
  constexpr int kDigit = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
  const int passes = (64 - low + kDigit - 1) / kDigit;
  std::vector<std::size_t> counts(static_cast<std::size_t>(passes) * kBuckets);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t key = keyIn(keys.data(), i);
    for (int p = 0; p < passes; ++p) {
      ++counts[p * kBuckets + ((key >> (low + p * kDigit)) & (kBuckets - 1))];
    }
  }
  if (other.size() < 2 * size) {
    // Nothing in other is kept: not copied where it must move.
    if (other.capacity() < 2 * size) other = {};
    other.resize(2 * size);
  }
  int* from = keys.data();
  int* to = other.data();
  for (int p = 0; p < passes; ++p) {
    const int shift = low + p * kDigit;
    std::size_t* count = counts.data() + p * kBuckets;
    // A digit that every key shares moves nothing.
    if (count[(keyIn(from, 0) >> shift) & (kBuckets - 1)] == size) continue;
    std::size_t next = 0;
    for (std::size_t d = 0; d < kBuckets; ++d) {
      const std::size_t here = count[d];
      count[d] = next;
      next += here;
    }
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t key = keyIn(from, i);
      putKey(to, count[(key >> shift) & (kBuckets - 1)]++, key);
    }
    std::swap(from, to);
  }
  if (from != keys.data()) keys.swap(other);
}

// Returns the records of sides sets each in set order, repeats dropped,
// for names numbered below names by rank. Records read whole from their
// keys need no bytes: their storage is the sort's other array (see
// Records), which took fresh pages besides theirs (mined-1000000: 6 MB).
Sorted sortedRecords(Records& records, int sides, const std::vector<int>& rank,
                     std::size_t names) {
  const int width = widthFor(names);
  const auto count = static_cast<std::size_t>(std::count(
                         records.data(), records.data() + records.size(), 0)) /
                     static_cast<std::size_t>(sides);
  Sorted sorted;
  std::vector<int> set;
  sorted.keys.reserve(2 * count);
  for (std::size_t at = 0; at < records.size();) {
    bool whole = true;
    const std::uint64_t key =
        names < 64 ? keyOfMasks(records, at, sides, rank, width, whole)
                   : keyAt(records, at, sides, rank, width, set, whole);
    if (!whole) {
      sorted.whole = false;
      break;
    }
    int halves[2];
    std::memcpy(halves, &key, sizeof key);
    sorted.keys.push_back(halves[0]);
    sorted.keys.push_back(halves[1]);
  }
  if (sorted.whole) {
    // The records' storage is the sort's other array, its pages taken.
    sorted.spare = std::move(records.words);
    records = Records{};
    const std::size_t size = sorted.keys.size() / 2;
    sortKeys(sorted.keys, sorted.spare, size);
    // Equal keys are equal records.
    int* keys = sorted.keys.data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t key = keyIn(keys, i);
      if (kept == 0 || key != keyIn(keys, kept - 1)) putKey(keys, kept++, key);
    }
    // keys keeps its size: the part that holds pages (see reuse).
    sorted.length = kept;
    return sorted;
  }
  sorted.keys = {};
  std::vector<Item>& items = sorted.items;
  items.reserve(count);
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t first = at;
    bool whole = true;
    const std::uint64_t key =
        keyAt(records, at, sides, rank, width, set, whole);
    items.push_back({key, first << 1 | (whole ? 1 : 0)});
  }
  sortByKey(items.data(), items.data() + items.size(), 56);

  // Equal keys are both whole, and then equal records, or both cut short;
  // only those last need their sets read and compared.
  std::vector<int> numbers;          // the sets of a run of equal keys
  std::vector<std::size_t> setEnds;  // set i of the run ends at setEnds[i]
  std::vector<std::size_t> members;  // the run's items by place in it
  std::size_t kept = 0;
  for (std::size_t k = 0; k < items.size();) {
    std::size_t end = k + 1;
    while (end < items.size() && items[end].key == items[k].key) ++end;
    if ((items[k].at & 1) != 0 || end - k == 1) {
      items[kept++] = items[k];
      k = end;
      continue;
    }
    numbers.clear();
    setEnds.clear();
    members.clear();
    for (std::size_t i = k; i < end; ++i) {
      std::size_t at = items[i].at >> 1;
      for (int side = 0; side < sides; ++side) {
        at = readSet(records, at, rank, set);
        numbers.insert(numbers.end(), set.begin(), set.end());
        setEnds.push_back(numbers.size());
      }
      members.push_back(i - k);
    }
    const auto setOf = [&](std::size_t member, int side) {
      const std::size_t s = member * static_cast<std::size_t>(sides) +
                            static_cast<std::size_t>(side);
      const std::size_t begin = s == 0 ? 0 : setEnds[s - 1];
      return std::make_pair(numbers.begin() + static_cast<long>(begin),
                            numbers.begin() + static_cast<long>(setEnds[s]));
    };
    const auto compare = [&](std::size_t x, std::size_t y) {
      for (int side = 0; side < sides; ++side) {
        const auto [xFirst, xLast] = setOf(x, side);
        const auto [yFirst, yLast] = setOf(y, side);
        if (std::lexicographical_compare(xFirst, xLast, yFirst, yLast)) {
          return -1;
        }
        if (std::lexicographical_compare(yFirst, yLast, xFirst, xLast)) {
          return 1;
        }
      }
      return 0;
    };
    std::sort(members.begin(), members.end(),
              [&](std::size_t x, std::size_t y) { return compare(x, y) < 0; });
    // items[k .. end) is read from members' places, which all lie at or
    // after kept: copy the run out first.
    const std::vector<Item> run(items.begin() + static_cast<long>(k),
                                items.begin() + static_cast<long>(end));
    for (std::size_t m = 0; m < members.size(); ++m) {
      if (m > 0 && compare(members[m - 1], members[m]) == 0) continue;
      items[kept++] = run[members[m]];
    }
    k = end;
  }
  items.resize(kept);
  sorted.length = kept;
  return sorted;
}

// Where the sets of one side go: set i is numbers[begin[i] .. begin[i + 1]).
struct Side {
  std::vector<int>* begin;
  std::vector<int>* numbers;
};

// Calls put(side, number) for each number of the sets of a whole key, side
// by side and ascending, as readSet gives them: from the key alone, since
// reading records in sorted order would take a cache miss each.
template <typename Put>
void readKey(std::uint64_t key, int width, int sides, Put&& put) {
  const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
  int shift = 64 - width;
  for (int side = 0; side < sides; ++side, shift -= width) {
    for (;; shift -= width) {
      const auto symbol = static_cast<int>((key >> shift) & mask);
      if (symbol == 0) break;
      put(side, symbol - 1);
    }
  }
}

// Calls put(side, number) for each number of the sets of record i of
// sorted, as readKey does; an item whose key does not hold its record whole
// reads the record.
template <typename Put>
void readSorted(const Records& records, const Sorted& sorted, std::size_t i,
                int width, const std::vector<int>& rank, std::vector<int>& set,
                int sides, Put&& put) {
  if (sorted.whole) {
    readKey(keyIn(sorted.keys.data(), i), width, sides, put);
    return;
  }
  const Item& item = sorted.items[i];
  if ((item.at & 1) != 0) {
    readKey(item.key, width, sides, put);
    return;
  }
  std::size_t at = item.at >> 1;
  for (int side = 0; side < sides; ++side) {
    at = readSet(records, at, rank, set);
    for (int n : set) put(side, n);
  }
}

// Appends the sorted records, one set to each side, and calls took(i) for
// the place i of each record whose first set is empty.
template <typename Took>
void appendRecords(const Records& records, Sorted& sorted, int width,
                   const std::vector<int>& rank,
                   std::initializer_list<Side> sides, Took&& took) {
  const int count = static_cast<int>(sides.size());
  const std::size_t length = sorted.length;
  std::vector<int> set;
  // The exact size first, so that each array is sized once and filled in
  // place, with no copy as it grows and no call per number.
  std::size_t sizes[2] = {0, 0};
  for (std::size_t i = 0; i < length; ++i) {
    readSorted(records, sorted, i, width, rank, set, count,
               [&](int side, int) { ++sizes[side]; });
  }
  std::vector<int>* numbers[2] = {nullptr, nullptr};
  int* begins[2] = {nullptr, nullptr};
  int filled[2] = {0, 0};
  int side = 0;
  for (const Side& to : sides) {
    reuse(sorted.spare, *to.numbers, sizes[side]);
    filled[side] = static_cast<int>(to.numbers->size());
    to.numbers->resize(to.numbers->size() + sizes[side]);
    numbers[side] = to.numbers;
    const std::size_t first = to.begin->size();
    to.begin->resize(first + length);
    begins[side++] = to.begin->data() + first;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const int before = filled[0];
    readSorted(records, sorted, i, width, rank, set, count,
               [&](int s, int n) { (*numbers[s])[filled[s]++] = n; });
    if (filled[0] == before) took(i);
    for (int k = 0; k < count; ++k) begins[k][i] = filled[k];
  }
}

}  // namespace

int internName(SourceBuilder& b, std::string_view name) {
  if (2 * (b.nameEnds.size() + 1) > b.slots.size()) growSlots(b);
  const std::size_t mask = b.slots.size() - 1;
  const std::uint64_t hash = hashOf(name);
  const std::uint64_t tag = hash & kTag;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = b.slots[slot];
    if (entry == 0) {
      b.nameBytes.append(name);
      b.nameEnds.push_back(b.nameBytes.size());
      b.slots[slot] = tag | b.nameEnds.size();
      return static_cast<int>(b.nameEnds.size()) - 1;
    }
    if ((entry & kTag) == tag) {
      const auto n = static_cast<std::size_t>(entry & ~kTag) - 1;
      if (nameOf(b, n) == name) return static_cast<int>(n);
    }
  }
}

void addLongNumber(Records& records, std::uint32_t value) {
  for (; value >= 0x80; value >>= 7) {
    records.push(static_cast<unsigned char>((value & 0x7F) | 0x80));
  }
  records.push(static_cast<unsigned char>(value));
}

Source finishSource(SourceBuilder&& b, std::vector<int>* finalNumbers) {
  Source source;
  // Numbers in byte order of the names: string_view compares bytes as
  // unsigned values, a proper prefix first, as std::string does.
  const std::size_t names = b.nameEnds.size();
  std::vector<int> rank(names);
  {
    std::vector<int> order(names);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int x, int y) { return nameOf(b, x) < nameOf(b, y); });
    source.index.names.reserve(names);
    for (std::size_t k = 0; k < names; ++k) {
      rank[order[k]] = static_cast<int>(k);
      source.index.names.emplace_back(nameOf(b, order[k]));
    }
  }
  std::string().swap(b.nameBytes);  // assigning {} would keep its room
  b.nameEnds = {};
  b.slots = {};
  b.recent = {};
  if (finalNumbers != nullptr) *finalNumbers = rank;

  {
    Sorted sorted = sortedRecords(b.components, 1, rank, names);
    appendRecords(b.components, sorted, widthFor(names), rank,
                  {{&source.componentBegin, &source.componentNames}},
                  [](std::size_t) {});
  }
  b.components = Records{};

  DependencyTable& t = source.dependencies;
  {
    Sorted sorted = sortedRecords(b.dependencies, 2, rank, names);
    t.leftBegin.assign(1, 0);
    t.rightBegin.assign(1, 0);
    appendRecords(
        b.dependencies, sorted, widthFor(names), rank,
        {{&t.leftBegin, &t.lefts}, {&t.rightBegin, &t.rights}},
        [&](std::size_t d) { t.unconditional.push_back(static_cast<int>(d)); });
    // The users are as many as the left names.
    b.dependencies = Records{};
    reuse(sorted.keys, t.users, t.lefts.size());
    reuse(sorted.spare, t.users, t.lefts.size());
  }
  indexUsers(t, names);
  return source;
}

Source numberSource(const Decomposition& decomposition,
                    const DependencySet& dependencies) {
  Source source;
  source.index = indexAttributes(dependencies, decomposition);
  for (const AttributeSet& component : decomposition) {
    appendNumbers(source.index, component, source.componentNames);
    source.componentBegin.push_back(
        static_cast<int>(source.componentNames.size()));
  }
  source.dependencies = tabulate(source.index, dependencies);
  return source;
}

Decomposition decompositionOf(const Source& source) {
  Decomposition decomposition;
  const std::vector<int>& begin = source.componentBegin;
  for (std::size_t i = 0; i + 1 < begin.size(); ++i) {
    decomposition.insert(
        decomposition.end(),
        namesOf(
            source.index,
            std::vector<int>(source.componentNames.begin() + begin[i],
                             source.componentNames.begin() + begin[i + 1])));
  }
  return decomposition;
}

DependencySet dependenciesOf(const Source& source) {
  DependencySet dependencies;
  const DependencyTable& t = source.dependencies;
  for (std::size_t d = 0; d + 1 < t.leftBegin.size(); ++d) {
    dependencies.insert(
        dependencies.end(),
        {namesOf(source.index,
                 std::vector<int>(t.lefts.begin() + t.leftBegin[d],
                                  t.lefts.begin() + t.leftBegin[d + 1])),
         namesOf(source.index,
                 std::vector<int>(t.rights.begin() + t.rightBegin[d],
                                  t.rights.begin() + t.rightBegin[d + 1]))});
  }
  return dependencies;
}

}  // namespace fdkeeper
