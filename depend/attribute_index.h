// Numbers the attribute names of one problem in their byte order, once, so
// that the engine works on small integers instead of strings.
#pragma once

#include <vector>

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

// Appends the numbers of the names of set, ascending, to numbers; the index
// must hold every name.
void appendNumbers(const AttributeIndex& index, const AttributeSet& set,
                   std::vector<int>& numbers);

// Returns the names of the numbers, which must ascend.
AttributeSet namesOf(const AttributeIndex& index,
                     const std::vector<int>& numbers);

}  // namespace fdkeeper
