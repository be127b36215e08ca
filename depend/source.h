// A source in attribute numbers: the form in which the run reads a source
// and the engine decides on it, with no set of strings built on the way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"
#include "depend/types.h"

namespace fdkeeper {

// The distinct names ascending (a name's number is its position), the
// components in set order, each ascending, and the dependencies in set order:
// the same sets, in the same order, as a Decomposition and a DependencySet.
// Component i is componentNames[componentBegin[i] .. componentBegin[i + 1]).
struct Source {
  AttributeIndex index;
  std::vector<int> componentBegin{0}, componentNames;
  DependencyTable dependencies;
};

// Returns the numbered form of the two sets. O(s log n) for n distinct names
// and s names in all.
Source numberSource(const Decomposition& decomposition,
                    const DependencySet& dependencies);

// Return the sets a numbered source stands for.
Decomposition decompositionOf(const Source& source);
DependencySet dependenciesOf(const Source& source);

// Returns true when component c of the source holds name a. O(log of the
// component's size).
inline bool componentHolds(const Source& source, int c, int a) {
  const int* names = source.componentNames.data();
  return std::binary_search(names + source.componentBegin[c],
                            names + source.componentBegin[c + 1], a);
}

// The records of one kind as they are read: bytes held in the storage of a
// std::vector<int>, read and written as unsigned char, which may alias the
// ints, so that the storage goes on to serve the sort as its second array
// once the bytes are spent, and its pages are taken once and not twice
// (mined-1000000: 1,340 page faults fewer, at some microseconds each; bench
// family: throughput, plain / cat). words holds the bytes and zeros after
// them.
struct Records {
  std::vector<int> words;
  std::size_t used = 0;  // bytes held

  std::size_t size() const { return used; }
  const unsigned char* data() const {
    return reinterpret_cast<const unsigned char*>(words.data());
  }
  unsigned char* data() {
    return reinterpret_cast<unsigned char*>(words.data());
  }
  void push(unsigned char byte) {
    if (used == words.size() * sizeof(int)) grow();
    data()[used++] = byte;
  }
  // Drops the bytes from length on.
  void truncate(std::size_t length) { used = length; }
  // Room for bytes, taken only as they come.
  void reserve(std::size_t bytes) { words.reserve(bytes / sizeof(int) + 1); }
  // More words: twice as many up to 64 KB at a time, within any room
  // reserved, so that pages are zeroed just before they are written.
  void grow() {
    words.resize(
        words.size() +
        std::max<std::size_t>(256, std::min<std::size_t>(words.size(), 16384)));
  }
};

// A source as it is read: each name interned once, as its line comes, into
// a number in order of first sight, its bytes kept once in one arena; and
// each component and dependency kept as a record of those numbers, a byte or
// three a name. Only finishSource sorts and drops repeats.
struct SourceBuilder {
  std::string nameBytes;              // the names back to back, by number
  std::vector<std::size_t> nameEnds;  // name n ends at nameEnds[n]
  // Open addressing over the names: 0 free, else the name's hash above bit
  // 32 and its number + 1 below, so that a slot of another name is passed
  // over without a look at its bytes.
  std::vector<std::uint64_t> slots;
  // The latest name of at most 8 bytes of each of 1,024 classes, by its
  // bytes as a word and its length, so that a short name seen again is found
  // with a compare of a word and no look at the slots (empty before the
  // first). 256 classes let more of a few dozen names evict one another:
  // mined-1000000 took 2 % longer (bench family: throughput, plain / cat).
  struct Recent {
    std::uint64_t word = 0;
    std::size_t length = ~std::size_t{0};
    int number = 0;
  };
  std::vector<Recent> recent;
  // A set is its numbers + 1, seven bits a byte with the high bit set on all
  // bytes but a number's last, then a 0 byte; a component is one set, a
  // dependency two (left side, right side).
  Records components, dependencies;
};

// Returns the number of name, interning it when new. Expected O(|name|).
// A hash table over the bytes, as measured against sorting every name read
// and numbering the runs after reading: 81 ms against 1.5 s on
// mined-1000000 (3.5 million names read, 61 distinct), 26 ms against 112 ms
// on copies-4096 (745,000 read, 81,921 distinct).
int internName(SourceBuilder& builder, std::string_view name);

// The bytes of a name of at most 8 bytes as a word, which with the length
// tells the name: on a little-endian machine the first byte lowest and zeros
// above the last, as a load of eight bytes masked to the name gives them.
// Two loads that may overlap, or three bytes for fewer than four, with no
// loop and no read past the name.
inline std::uint64_t shortWord(std::string_view name) {
  const char* at = name.data();
  const std::size_t size = name.size();
  if (size >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, at, 4);
    std::memcpy(&high, at + size - 4, 4);
    return low | std::uint64_t{high} << (8 * (size - 4));
  }
  if (size == 0) return 0;
  const auto byte = [&](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(at[i])};
  };
  const std::uint64_t bytes =
      byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  return bytes & ((std::uint64_t{1} << (8 * size)) - 1);
}

// shortWord on a little-endian machine, for a name followed by readable
// bytes up to its eighth: one load, masked to the name.
inline std::uint64_t paddedShortWord(std::string_view name) {
  std::uint64_t word;
  std::memcpy(&word, name.data(), 8);
  if (name.size() < 8) word &= (std::uint64_t{1} << (8 * name.size())) - 1;
  return word;
}

// intern for a name of at most 8 bytes whose shortWord is word: through the
// latest short names first, since most names read are short and seen
// before, and a hit costs a few instructions where the table took a hundred
// (mined-100000: 2.08e8 instructions in all, 1.83e8 so; bench family:
// throughput, plain / cat).
inline int internShort(SourceBuilder& builder, std::string_view name,
                       std::uint64_t word) {
  const std::size_t at = ((word ^ name.size()) * 0x9E3779B97F4A7C15u) >> 54;
  if (builder.recent.empty()) builder.recent.resize(1024);
  SourceBuilder::Recent& recent = builder.recent[at];
  if (recent.word == word && recent.length == name.size()) {
    return recent.number;
  }
  const int number = internName(builder, name);
  recent = {word, name.size(), number};
  return number;
}

// internName, through internShort for a short name.
inline int intern(SourceBuilder& builder, std::string_view name) {
  if (name.size() > 8) return internName(builder, name);
  return internShort(builder, name, shortWord(name));
}

// Appends number to the set being read into records (builder.components or
// builder.dependencies), or ends that set. Inline, with a byte for most
// numbers: a call for every name read cost more than the byte.
void addLongNumber(Records& records, std::uint32_t value);
inline void addNumber(Records& records, int number) {
  const auto value = static_cast<std::uint32_t>(number) + 1;
  if (value < 0x80) {
    records.push(static_cast<unsigned char>(value));
  } else {
    addLongNumber(records, value);
  }
}
inline void closeSet(Records& records) { records.push(0); }

// Returns the source: names ascending, sets sorted, repeated sets dropped;
// with finalNumbers, sets (*finalNumbers)[i] to the final number of the name
// first seen i-th. With n distinct names of at most l bytes and s the bytes
// of the builder: O(n log n * l + s) time, but O(s log s) for sets that
// agree on as many first names as fill a key of 64 bits; memory O(s + n)
// beside the builder's, which is freed on the way.
Source finishSource(SourceBuilder&& builder,
                    std::vector<int>* finalNumbers = nullptr);

}  // namespace fdkeeper
