// Dependency preservation decided straight from its definition: project the
// closure of the dependencies onto every component, then ask whether every
// dependency follows from the union of the projections. Exponential in the
// size of a component, so for small inputs only; it shares no code with
// depend/ beyond the data model.
#pragma once

#include "depend/types.h"

namespace fdkeeper::oracle {

// The largest number of distinct names, over the whole input, that the
// oracle accepts: every subset of a component is enumerated.
inline constexpr int kMaxNames = 16;

// Returns the closure of start under dependencies: the least set that holds
// start and, for every dependency whose left side it holds, its right side.
AttributeSet closure(const DependencySet& dependencies,
                     const AttributeSet& start);

// Returns the union over all components R of the projection of dependencies
// onto R: for every subset S of R, the dependency S -> closure(S) within R.
DependencySet projections(const Decomposition& decomposition,
                          const DependencySet& dependencies);

// Returns the closure of left under the union of the projections, the set of
// everything left determines through dependencies within single components.
AttributeSet reach(const Decomposition& decomposition,
                   const DependencySet& dependencies, const AttributeSet& left);

// Returns true when every dependency X -> Y has Y within reach(X).
bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies);

}  // namespace fdkeeper::oracle
