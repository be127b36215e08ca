// Set algebra on attribute sets and positional access to a decomposition's
// components. Every operation returns a new value and leaves its arguments
// alone.
#pragma once

#include "depend/types.h"

namespace fdkeeper {

// Returns the names that are in a or in b.
AttributeSet Union(const AttributeSet& a, const AttributeSet& b);

// Returns the names of a that b also holds.
AttributeSet Section(const AttributeSet& a, const AttributeSet& b);

// Returns true when every name of a is in b; an empty a gives true.
bool isSubSet(const AttributeSet& a, const AttributeSet& b);

// Returns a copy of the component at position i (from 0) in d's ascending
// order; an index outside the decomposition gives the empty set.
AttributeSet cut(const Decomposition& d, int i);

}  // namespace fdkeeper
