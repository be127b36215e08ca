// Reaches decided on 64-bit masks within the small linked parts of a source:
// the engine's way for sources made of many small pieces (depend/reach.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "depend/dependency_table.h"

namespace fdkeeper {

// The names fall into linked parts: a dependency links all names of its two
// sides, a component all its members. With no dependency of empty left side
// giving a name, the reach of a start within one part stays there and only
// that part's components and dependencies take part in it. A part is small
// when it has at most 64 names and at most 32 times as many dependencies and
// as many components: its sets are then single words.
struct SmallParts {
  bool usable = false;  // false: no part is small, or none may be used
  // Per name: its small part (-1 for none) and its bit there, the names of
  // each part ascending, so that bits ascend with the names' numbers.
  std::vector<int> partOf;
  std::vector<unsigned char> bitOf;
  std::vector<int> nameBegin, names;
  // Per small part: its components as masks, and its dependencies.
  std::vector<int> componentBegin, dependencyBegin, dependencies;
  std::vector<std::uint64_t> componentMasks;
  // Per dependency: found preserved, so that a walk over the dependencies
  // again answers at once (copies-2048 with --explain, whose second walk cost
  // 3.3e7 instructions without these).
  std::vector<char> preserved;
  // At the position of each name in names: the closure of the name alone
  // within its part, and its reach, each 0 until made (both hold the name).
  std::vector<std::uint64_t> closureOfOne, reachOfOne;

  // The part loaded: its dependencies as masks and, per bit, those whose
  // left side holds it (local numbers).
  int loaded = -1;
  std::vector<std::uint64_t> lefts, rights;
  std::vector<int> userBegin, users;
  std::vector<std::uint64_t> seen;  // per component: the part last closed

  // The latest reach of partReaches: its part, start and names so far, and
  // whether it is final.
  int part = -1;
  std::uint64_t start = 0, reach = 0;
  bool final = false;
};

// Finds the small parts of the names below names, of the table's
// dependencies and of the components, component c holding the ascending
// componentNames[componentBegin[c] .. componentBegin[c + 1]); none is usable
// when a dependency of empty left side has a nonempty right side. O(s) time
// and memory for s the size of the table and the components
// (depend/small_parts.cc).
void makeSmallParts(SmallParts& parts, std::size_t names,
                    const DependencyTable& table,
                    const std::vector<int>& componentBegin,
                    const std::vector<int>& componentNames);

// Returns the small part of dependency d, or -1 when its names lie in a part
// that is not small; d has a nonempty left side.
inline int smallPartOfDependency(const SmallParts& parts,
                                 const DependencyTable& table, int d) {
  return parts.partOf[table.lefts[table.leftBegin[d]]];
}

// Returns true when the components preserve dependency d, which lies in a
// small part p: its reach holds its right side. Dependencies of one left
// side asked in a row share one reach. O(size of p) time, besides the
// reaches of single names made once each in the life of parts, and O(1)
// memory beyond parts; a dependency found preserved before costs O(1).
bool partReaches(SmallParts& parts, const DependencyTable& table, int d);

// Returns the latest reach of partReaches, grown to its end, ascending.
// O(size of its part) time.
std::vector<int> partCurrentReach(SmallParts& parts,
                                  const DependencyTable& table);

// Returns the part of start when all its names lie in one small part, else
// -1 (also for an empty start).
int smallPartOfNames(const SmallParts& parts, const std::vector<int>& start);

// Returns the final reach of start, whose names lie in small part p,
// ascending; the bound of partReaches.
std::vector<int> partReachFrom(SmallParts& parts, const DependencyTable& table,
                               int p, const std::vector<int>& start);

// Returns true when the reach of start, whose names lie in small part p,
// holds every name of goal; the bound of partReaches.
bool partReachesFrom(SmallParts& parts, const DependencyTable& table, int p,
                     const std::vector<int>& start,
                     const std::vector<int>& goal);

}  // namespace fdkeeper
