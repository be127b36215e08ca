// A minimum cover of a dependency set, with the steps that lead to it from
// the set as given: the fewest dependencies of all equivalent sets (Maier,
// 1980), every side reduced, one dependency per left side.
//
// With ||F|| the size of the given set, n its names and ||G|| the size of
// its minimal cover: O(||F||^2 + ||G||^2) time and O(||F|| + min(n, 4096)^2 /
// 8) memory for the cover; the steps add a matching of G's names to the
// given dependencies and a closure over the cover for each given
// dependency, O(||F|| * ||G||) time, and O(||F||) memory
// (depend/minimum_cover.cc).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "depend/dependency_table.h"

namespace fdkeeper {

// A dependency in attribute numbers, each side ascending.
struct Sides {
  std::vector<int> left, right;
};

enum class CoverStepKind {
  kEmptyRight,   // dropped: nothing on its right side
  kRightOnLeft,  // names dropped from the right side: they are on the left
  kLeftNames,    // names dropped from the left: the rest's closure holds
                 // the right side
  kFollows,      // dropped: follows from the dependencies in from, of
                 // the cover
  kJoined,       // the dependencies in from, of one left side, joined
  kMerged,       // merged into from[0], giving from[1]: equivalent left
                 // sides, the one reaching the other without their class
  kRightNames,   // names dropped from the right: the left side's closure
                 // holds them without them
};

// The most dependencies a kFollows step lists; past it, a chain such as a
// staircase's would make the steps grow with the square of the source.
inline constexpr std::size_t kListedProof = 3;

// One step, on the dependency as it stands before it.
struct CoverStep {
  CoverStepKind kind;
  Sides at;
  std::vector<int> names;  // the names dropped
  // kFollows: the dependencies it follows from, in an order in which they
  // apply, or, when it needs more than kListedProof, the one applied last.
  std::vector<Sides> from;
  bool longProof = false;  // kFollows: more than kListedProof are needed
};

struct MinimumCover {
  // The minimal cover that minimalCover gives (depend/cover.h): split to
  // single names on the right, left sides reduced, redundant ones dropped,
  // joined by left side; the dependencies of the steps' first part.
  DependencyTable minimal;
  // The minimum cover: one dependency per left side, in set order, users
  // indexed.
  DependencyTable cover;
  // The steps from the minimal cover to the minimum one, in order.
  std::vector<CoverStep> merges;
};

// Returns a minimum cover of the table (dependencies in set order, sides
// ascending, numbers below attributes): it implies exactly what the table
// does, no equivalent set has fewer dependencies, no name of a left or a
// right side can go, and no left side repeats. Left sides of one closure
// whose one reaches the other without the dependencies of their class are
// merged into the first in set order; ties everywhere go by set order, so
// the same table gives the same cover. Not the fewest names, which is
// NP-hard to find.
MinimumCover minimumCover(const DependencyTable& table, std::size_t attributes);

// Calls visit with each step from the table to the cover, in an order in
// which each holds where it stands: the names on the left dropped from the
// right and the left sides reduced, dependency by dependency; the reduced
// ones of one left side joined; cover.merges; then the dependencies left
// over dropped, each with those of the cover it follows from.
void visitCoverSteps(const DependencyTable& table, std::size_t attributes,
                     const MinimumCover& cover,
                     const std::function<void(const CoverStep&)>& visit);

// Returns the dependencies of a table whose left sides are reduced (as a
// minimal or minimum cover's, users indexed) in classes of one closure,
// each ascending, the classes by their first: a left side with no name in
// a strongly connected part of two names or more is a class alone, and the
// others are hashed by their closure's names, O(|G| * ||G||) at worst.
std::vector<std::vector<int>> closureClassesOf(const DependencyTable& table,
                                               std::size_t attributes);

// Returns dependency d of a table as its two sides.
Sides sidesOf(const DependencyTable& table, int d);

// Returns the table of dependencies over names below attributes, users
// indexed, in the order given.
DependencyTable tableOf(const std::vector<Sides>& dependencies,
                        std::size_t attributes);

}  // namespace fdkeeper
