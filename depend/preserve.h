// The dependency-preservation test of a decomposition, and the losses behind
// a negative verdict. With |F| dependencies, m names in the components and s
// the size of the input: O(|F| * (m + |F|) * s) time at worst, O(s) memory
// besides the losses returned (one reach each, depend/reach.h).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "depend/types.h"

namespace fdkeeper {

struct Reach;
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

// The final reach of a lost dependency, lent to a visitor for one call:
// the engine's latest reach, or names ascending found without it.
struct LostReach {
  Reach* engine = nullptr;
  const std::vector<int>* known = nullptr;
};

// The number of names of a lost reach, whether it holds attribute a, and
// its names ascending: O(1), O(log r) and O(r log r) for r its names. A
// reach can be
// counted without being listed: the ladder's reaches hold 12.5 million
// names, which --explain counts.
std::size_t reachSize(const LostReach& reach);
bool reachHolds(const LostReach& reach, int a);
std::vector<int> reachNames(const LostReach& reach);

// Called with the number of a lost dependency and its final reach.
using LossVisitor = std::function<void(int d, const LostReach& reach)>;

// lostDependencies on the numbered form of a source: calls lost for each
// lost dependency in set order (from the last to the first with
// descending), the reach lent for the call only, so that no more than one
// reach is held at a time. With early and not firstOnly, once each, in no
// set order: a loss lost whatever the components give whose left side a
// closure of a lost reach comes to hold goes before that one, with its own
// reach, which that reach then takes up (depend/reach.h, settleOrYield).
// Same bound, O(s) memory.
void forEachLoss(const Source& source, bool firstOnly, const LossVisitor& lost,
                 std::size_t budget = kSizedBudget, bool descending = false,
                 bool early = false);

// forEachLoss through an engine already made over the source by
// makeReach(source), whose components are all present, as preserve(source,
// reach) leaves it: the tables are not built twice. The same bound.
void forEachLoss(const Source& source, Reach& reach, bool firstOnly,
                 const LossVisitor& lost, bool descending = false,
                 bool early = false);

// Returns true when the decomposition preserves every dependency: each one
// follows from the dependencies that hold within single components.
bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies);

// preserve on the numbered form of a source, as the run reads it.
bool preserve(const Source& source);

// preserve through an engine made over the source by makeReach(source),
// which a later forEachLoss may take up.
bool preserve(const Source& source, Reach& reach);

}  // namespace fdkeeper
