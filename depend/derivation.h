// A closure with its derivation: which dependency added which names, in the
// order they were applied, and the few dependencies that prove a given name,
// so that a reader can replay either by hand.
#pragma once

#include <cstddef>
#include <vector>

#include "depend/dependency_table.h"

namespace fdkeeper {

// One dependency of a derivation and the names it added, ascending.
struct DerivationStep {
  int dependency;
  std::vector<int> added;
};

struct Derivation {
  std::vector<int> closure;           // ascending
  std::vector<DerivationStep> steps;  // in the order applied
};

// Working memory of derivations over one table, kept between calls.
struct DerivationScratch {
  ClosureScratch closure;
  std::vector<int> makers;          // beside closure.reached
  std::vector<int> makerOf;         // per name of the latest closure: its maker
  std::vector<unsigned> usedStamp;  // per dependency: in the latest proof
  unsigned epoch = 0;
  std::vector<int> pending;
};

// Returns the closure of start under the table and, for each dependency
// that added a name to it, that dependency and the names it added, in the
// order applied: applying those dependencies in that order to start gives
// the closure. One closure: O(|start| + size of the table) time, O(names +
// dependencies) memory.
Derivation derive(const DependencyTable& table, DerivationScratch& scratch,
                  const std::vector<int>& start);

// Returns the dependencies that derive every name of goal from start under
// the table, each needed, in an order in which they apply, or sets found to
// false (and returns nothing) when some name of goal does not follow. Past
// limit dependencies the walk stops, and what it returns, more than limit,
// ends with the one that applies last. One closure, stopped once goal is
// reached, and a walk back over the makers of the names it needs:
// O(|start| + size of the table) time.
std::vector<int> proof(const DependencyTable& table, DerivationScratch& scratch,
                       const std::vector<int>& start,
                       const std::vector<int>& goal, bool& found,
                       std::size_t limit = ~std::size_t{0});

}  // namespace fdkeeper
