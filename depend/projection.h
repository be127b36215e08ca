// The dependencies that follow from a source's onto one of its relations:
// project answers with a cover of them, found by eliminating the names
// outside the relation, or with false once the elimination holds more than
// a budget of dependencies. With ||F|| the size of the source's minimal
// cover and m the names of the relation and of the left sides that can lead
// to it: O(||F|| * (m + log ||F||) + 256 * m^2 * budget) time and
// O(||F|| + 20 * budget * m) memory per relation (depend/projection.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "depend/dependency_table.h"

namespace fdkeeper {

// A dependency with one name on the right, in the numbers of one relation:
// its names are 0 .. n - 1 in byte order, the names outside it above.
struct Fd {
  std::vector<int> left;  // ascending
  int right;
};

// Shorter left sides first, then by left side and right side.
inline bool operator<(const Fd& a, const Fd& b) {
  if (a.left.size() != b.left.size()) return a.left.size() < b.left.size();
  if (a.left != b.left) return a.left < b.left;
  return a.right < b.right;
}

// The dependencies while names are eliminated, each with one name on the
// right, indexed by the names they make and use. The left sides lie one
// after another in lefts, so that one offered and refused costs no
// allocation (wide-2000 refuses most of its 1M). Each name's makers are
// kept without the dead, beside a bit per left-side name modulo 64: a left
// side within another has its bits among the other's, which rules out most
// pairs at once, and the latest makers are one run of memory scanned
// straight, or sorted once per user among the offers that each may meet
// (depend/projection.cc).
struct EliminationPool {
  std::vector<int> lefts;
  std::vector<std::size_t> leftBegin{0};  // per dependency, and one past
  std::vector<int> right;                 // per dependency
  std::vector<std::uint64_t> signature;   // per dependency
  std::vector<char> alive;
  std::vector<std::vector<int>> makersOf;  // per name, alive ones by age
  std::vector<std::vector<std::uint64_t>> signaturesOf;  // beside makersOf
  std::vector<char> stale;  // per name: makersOf holds a dead
  // Per name from firstListed on, the users, dead ones too, and the alive
  // users: the relation's own names below it never go, and nothing asks
  // for theirs (most of page-10000's left sides in its costliest steps).
  int firstListed = 0;
  std::vector<std::vector<int>> usersOf;
  std::vector<std::size_t> made, used;  // per name: alive makers, users
  std::size_t count = 0;                // alive ones
};

// What the projections of one run share: the source's minimal cover,
// indexed by the names its dependencies make, the order of its strongly
// connected parts, and working memory kept from one relation to the next.
struct Projector {
  const DependencyTable* table = nullptr;  // the cover, users indexed
  std::vector<int> localOf;  // per name: its number in the relation, or -1
  // Per name, the dependencies whose right side holds it.
  std::vector<int> makerBegin, makers;
  // Per dependency: taken for the relation when equal to stamp.
  std::vector<unsigned> taken;
  unsigned stamp = 0;
  // Per name, the rank of its strongly connected part in the graph from
  // each left-side name to its dependency and on to its right-side names,
  // in the order Tarjan's method completes them: a name that reaches
  // another has a rank at least the other's.
  std::vector<int> rank;
  // The latest closure of closeTowards: per name, reached when equal to
  // epoch; per dependency, the left-side names not yet reached.
  unsigned epoch = 0;
  std::vector<unsigned> seen, counted;
  std::vector<int> missing;
  EliminationPool pool;  // the latest projection's
  // The latest projection's dependencies before any name went, in its
  // numbers (the relation's first, then offeredNames - n outside): the
  // closure under them of a part of the relation holds what the source's
  // does of the relation.
  std::vector<Fd> offered;
  int offeredNames = 0;
};

// Returns for each name below names the rank of its strongly connected part
// in the graph from each left-side name of the table to its dependency and
// on to its right-side names, in the order Tarjan's method completes them: a
// name that reaches another has a rank at least the other's, and names of
// one rank reach each other. O(names + size of the table) time and memory.
std::vector<int> ranksOf(const DependencyTable& table, std::size_t names);

// Returns the projector of a minimal cover over names names (its users
// indexed), which it refers to until the last projection. O(names + size
// of the cover) time and memory.
Projector projectorOf(const DependencyTable& cover, std::size_t names);

// Sets cover to the dependencies that follow from the projector's cover
// onto the relation (numbers, ascending), in the relation's numbers, and
// returns true; returns false once the elimination holds more than budget
// dependencies after a step, or would offer more than 4 * budget in one, or
// has made more than 16 * budget. The cover holds no dependency implied by
// another of the same right side, among the latest 256 kept, whose left
// side lies within its own: which stay depends on the order of the
// elimination, the same on every run. offered keeps the dependencies the
// elimination started from.
bool project(Projector& projector, const std::vector<int>& relation,
             std::size_t budget, std::vector<Fd>& cover);

// Returns the dependencies that follow from the table onto the relation
// (numbers, ascending, at most 20 of them), in the relation's numbers: for
// every part X of it, X -> A for each name A of the relation outside X in
// the closure of X but in none of the closures of X without one name. 2^n
// closures over the table.
std::vector<Fd> projectBySubsets(const DependencyTable& table,
                                 ClosureScratch& scratch,
                                 const std::vector<int>& relation);

}  // namespace fdkeeper
