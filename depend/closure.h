// The closure of an attribute set under a set of functional dependencies.
#pragma once

#include "depend/types.h"

namespace fdkeeper {

// Returns every attribute that follows from start by the dependencies: start
// itself, grown by the right side of each dependency whose left side it holds.
AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start);

}  // namespace fdkeeper
