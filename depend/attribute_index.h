// Numbers the attribute names of one problem in their byte order, once, so
// that the engine can hold attribute sets as bit vectors (depend/bits.h).
#pragma once

#include <vector>

#include "depend/bits.h"
#include "depend/types.h"

namespace fdkeeper {

// The distinct names in ascending order; a name's number is its position.
struct AttributeIndex {
  std::vector<Attribute> names;
};

// Returns the index of every name of the dependencies and of the components.
AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const Decomposition& components);

// Returns the index of every name of the dependencies and of start.
AttributeIndex indexAttributes(const DependencySet& dependencies,
                               const AttributeSet& start);

// Returns the number of name, or -1 when the index does not hold it.
int numberOf(const AttributeIndex& index, const Attribute& name);

// Returns a bit vector with no bit set, long enough for every indexed name.
Bits noBits(const AttributeIndex& index);

// Returns the bits of the names of set; the index must hold every one.
Bits toBits(const AttributeIndex& index, const AttributeSet& set);

// Returns the names whose bits are set.
AttributeSet toSet(const AttributeIndex& index, const Bits& bits);

}  // namespace fdkeeper
