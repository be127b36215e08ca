// The closure and the preservation test in their literal pass-by-pass form, on
// ordered sets of names: slow, plain, and the model the engine in depend/
// must agree with on every input.
#pragma once

#include "depend/types.h"

namespace fdkeeper::literal {

// Passes over the pending dependencies in order, applying and removing each
// one whose left side the result holds, until a pass applies none.
AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start);

// Returns the final reach of left: grown by
// Section(closed(Section(reach, R)), R) for every component R in order, pass
// after pass until a pass changes nothing.
AttributeSet reach(const Decomposition& decomposition,
                   const DependencySet& dependencies, const AttributeSet& left);

// For each dependency in order, grows the reach by
// Section(closed(Section(reach, R)), R) for every component R, pass after
// pass until a pass changes nothing; false at the first right side not
// reached.
bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies);

}  // namespace fdkeeper::literal
