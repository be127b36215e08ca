// The dependency-preservation test of a decomposition.
#pragma once

#include "depend/types.h"

namespace fdkeeper {

// Returns true when the decomposition preserves every dependency: each one
// follows from the dependencies that hold within single components. Works
// without building those projections: for X -> Y the reach Z starts as X and
// grows, component by component, by the part inside the component R of the
// closure of Z's part inside R, until it settles; Y must lie within it. Stops
// at the first dependency that is not preserved.
bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies);

}  // namespace fdkeeper
