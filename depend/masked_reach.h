// The drop tests' reach where the closures of single names are kept as
// bits: each component of at most kWidestMasked names answers a set of its
// names from a table of masks, so a name that joins a reach costs a look-up
// in each of its holders; and those closures of single names, one for all
// the names that reach one another through dependencies of one name on the
// left. Over the tables of a reach engine (depend/reach.h), whose present
// components the caller mirrors in present.
//
// With n names, m names in the components and s the size of the input: a
// reach O(m * s) time (each name that joins reads its holders, and each
// answer costs at most one closure, O(s), once made; each of the at most
// kMostWide wider components closes its part once per round that adds a
// name), O(n + m) memory besides the closures of single names, n^2 / 8
// bytes at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "depend/bits.h"
#include "depend/reach.h"

namespace fdkeeper {

// The closures of single names, as bits, made on first need: closures[a]
// for a name a that shares no closure, else that of sharer[a]. Sized by
// the caller (one empty set per name), or empty when they are not kept.
struct NameClosures {
  std::vector<Bits> closures;
  std::vector<int> sharer;  // per name, once a closure is first asked
};

// Returns the closure of name a alone when made, else nullptr. O(1); inline,
// as the path searches of the drop tests ask it for every name they meet
// (--repair on dense-5000: 2.0e8 instructions through a call, 1.9e8).
inline const Bits* madeClosure(const NameClosures& names, int a) {
  if (names.sharer.empty()) return nullptr;
  const Bits& bits = names.closures[names.sharer[a]];
  return bits.empty() ? nullptr : &bits;
}

// Returns the closure of name a alone, made on first need: O(s) then, and
// once for all names O(n + s) to find which share one.
const Bits& makeClosureOfName(NameClosures& names, Reach& reach, int a);
inline const Bits& closureOfName(NameClosures& names, Reach& reach, int a) {
  const Bits* made = madeClosure(names, a);
  if (made != nullptr) return *made;
  return makeClosureOfName(names, reach, a);
}

// Components up to this many names keep, for each set of their names, the
// part inside them of its closure, as a mask: in a table up to
// kWidestTabled names, else by hash.
inline constexpr std::size_t kWidestTabled = 8;
inline constexpr std::size_t kWidestMasked = 32;

// A reach where the closures of single names are kept: each component of
// at most kWidestMasked names answers a set of its names from its table,
// made on first need, so a name that joins costs a look-up in each of its
// holders instead of a closure. The few wider ones, such as an added key,
// wait until nothing else grows the reach, then close their part of it
// once. It carries dense random input, whose failing drop tests reach
// nearly all 1,000 names, and the cycle, whose reaches are short but many
// (--repair on dense-5000: 2.1e8 instructions, 3.9e8 with the engine's
// reaches; cycle-2048: 1.4e8, 1.9e8).
struct MaskReach {
  // Per component: its answers at answers[begin[c] + mask], -1 unknown;
  // begin[c] is -1 for a wider one, -2 for one with hashed answers, by
  // c << 32 | mask.
  std::vector<int> begin;
  std::vector<std::int16_t> answers;
  std::unordered_map<std::uint64_t, std::uint32_t> hashed;
  // The most hashed answers kept at once, the names of the components:
  // past it they start again.
  std::size_t hashBudget = 0;
  // Per name: the epoch of the latest reach holding it, and of the goal;
  // the component it came through (-1 for the start) and that
  // component's names in the reach then, as a mask.
  std::vector<unsigned> in, wanted;
  std::vector<int> via;
  std::vector<std::uint32_t> viaMask;
  unsigned epoch = 0;
  std::vector<int> queue;
  // The wider components with names new to the reach since they were
  // closed, each once.
  std::vector<int> waiting;
  std::vector<char> waits;
  // The engine's holders of each name, and whether each component is
  // present, kept here as the searches ask them for every name they meet.
  std::vector<int> holderBegin, holders;
  std::vector<char> present;
  // The components of the latest support, and their marks; scratch.
  std::vector<unsigned> used;
  std::vector<int> stack, from;
};

// Up to this many components wider than kWidestMasked, each closed
// again whenever its part of a reach grows, the masked reach pays.
inline constexpr std::size_t kMostWide = 4;

// Returns the engine's components as masked tables, all present, or an
// empty one (begin empty) when more than kMostWide are wide or the closures
// of single names are not kept. O(n + m).
MaskReach maskReachOf(const Reach& reach, bool singlesKept);

// The holders of name a, as holdersOf, from masks.
std::pair<const int*, const int*> holdersIn(const MaskReach& masks, int a);

// Returns the names of component c (of at most kWidestMasked names) in the
// closure of its names in mask, as a mask: kept once made, O(s) to make.
std::uint32_t maskAnswer(MaskReach& masks, NameClosures& names, Reach& reach,
                         int c, std::uint32_t mask);

// Returns true when the reach of [from, to) through the present components
// comes to hold every name of [goal, goalEnd); it stops there.
bool maskReaches(MaskReach& masks, NameClosures& names, Reach& reach,
                 const int* from, const int* to, const int* goal,
                 const int* goalEnd);

// Returns true when name y can never join the reach of [from, to) through
// the present components; false means maybe. At most 16 names are set
// apart, each read as a reach reads it.
bool staysOut(MaskReach& masks, NameClosures& names, Reach& reach,
              const int* from, const int* to, int y);

// Sets components to the components, ascending, through which the latest
// maskReaches, having returned true, brought the names of [goal, goalEnd);
// returns false when a wide component brought one of them. O(m).
bool maskSupport(MaskReach& masks, const Reach& reach, const int* goal,
                 const int* goalEnd, std::vector<int>& components);

}  // namespace fdkeeper
