// The dependency-preservation test of a decomposition, and the losses behind
// a negative verdict.
//
// Cost, with n distinct names, k components holding m names in all, |F|
// dependencies holding f names in all, and s = n + m + f:
// - Time O(|F| * k * s) in the worst case, counting an operation on the
//   engine's hash tables as O(1). Dependencies of one left side share one
//   reach; each reach feeds every name it gains to the components holding
//   it (O(m)). A component's first visit in a reach runs one plain closure
//   of its part (O(n + f)); from its second on it keeps a resumable closure
//   (O(n + f) for the rest of the reach), so a visit costs what it adds,
//   never the component's width. Numbering the names adds O(s log n), the
//   check for dependencies inside one component O(f * k * log n), and the
//   closures of single names below O(n * s).
// - Memory O(s): the closures of one reach live within a budget of 2s + 1024
//   entries (plus what one visit, and the feeding before it, add); past it
//   they are dropped, and a component rebuilds its closure from its part of
//   the reach at its next visit, O(s) each time. A reach visits components
//   at most k + m times, once more for each dependency that stops it, so
//   with drops the time bound becomes O(|F| * (m + |F|) * s); they need
//   closures adding up to more than 2s entries in one reach.
// From one reach to the next the engine keeps, each within that same
// budget: a flag per dependency known to be preserved; what components gave
// for parts they were asked about before (forgotten all at once when full),
// which spares a closure when a part comes back; and, once as many closures
// have run as there are names, the closures of single names as bit vectors
// (only when all of them fit), whose union over a part settles most parts
// of dense dependencies without a closure. A closure that reaches a name
// whose own closure holds every name on a right side stops there.
#pragma once

#include <cstddef>
#include <vector>

#include "depend/types.h"

namespace fdkeeper {

struct Source;

// A dependency the decomposition does not preserve, with the final reach of
// its left side, which falls short of its right side.
struct Loss {
  Dependency dependency;
  AttributeSet reach;
};

// Examines the dependencies in their order and returns those that the
// decomposition does not preserve, with their reach; with firstOnly it stops
// at the first. For X -> Y the reach Z starts as X and grows, component by
// component, by the part inside the component R of the closure of Z's part
// inside R, until it settles; X -> Y is preserved when Y lies within it.
std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly);

// lostDependencies with the closures of one reach held within budget entries
// instead of one sized by the input; 0 drops them after every visit. The
// answer is the same for every budget.
inline constexpr std::size_t kSizedBudget = static_cast<std::size_t>(-1);
std::vector<Loss> lostDependenciesWithin(const Decomposition& decomposition,
                                         const DependencySet& dependencies,
                                         bool firstOnly, std::size_t budget);

// Returns true when the decomposition preserves every dependency: each one
// follows from the dependencies that hold within single components.
bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies);

// preserve on the numbered form of a source, as the run reads it.
bool preserve(const Source& source);

}  // namespace fdkeeper
