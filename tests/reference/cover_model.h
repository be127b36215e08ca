// Closures, projections and covers decided straight from their definitions,
// on sets of at most 64 names held as bits: a closure by repeated passes,
// the projection by every subset of a relation, the properties a minimum
// cover must have, and the fewest dependencies of an equivalent set by
// trying every choice of left sides. Exponential, for small inputs only; it
// shares no reasoning with depend/ beyond the numbering of names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fdkeeper::cover_model {

using Mask = std::uint64_t;

struct MaskFd {
  Mask left = 0, right = 0;
};
using MaskFds = std::vector<MaskFd>;

// The names of a relation the projection takes, and of a source the
// minimum count takes: 2^n subsets each.
inline constexpr int kMaxProjectedNames = 12;
inline constexpr int kMaxCountedNames = 6;

Mask maskOf(const std::vector<int>& names);
std::vector<int> namesOf(Mask mask);

// Returns the closure of start: passes over the dependencies, each adding
// the right side of every one whose left side the result holds, until a
// pass adds nothing.
Mask closure(const MaskFds& dependencies, Mask start);

// Returns true when every dependency of b follows from a.
bool implies(const MaskFds& a, const MaskFds& b);

// Returns for every subset X of the relation with a name of the relation
// outside X in its closure, X -> (closure of X within the relation) - X.
// At most kMaxProjectedNames names.
MaskFds projection(const MaskFds& dependencies, Mask relation);

// Returns what keeps cover from being a reduced cover of given, one line a
// fault, or an empty text: cover must imply given and follow from it, every
// right side nonempty and apart from its left, no name of a left side that
// can go while the whole right side still follows, no name A of a right
// side X -> Y such that the cover with X -> Y - A still implies X -> A, no
// dependency that follows from the others, and no left side twice.
std::string coverFaults(const MaskFds& given, const MaskFds& cover);

// Returns the fewest dependencies of a set equivalent to the given one over
// the names of all (at most kMaxCountedNames of them): the fewest left sides
// L1 .. Lk with {Li -> closure of Li} equivalent, tried by increasing k, each
// Li a nontrivial left side that no name can leave with its closure kept.
// Gives up past most and returns most + 1.
int minimumCount(const MaskFds& dependencies, Mask all, int most);

}  // namespace fdkeeper::cover_model
