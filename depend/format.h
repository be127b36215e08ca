// Canonical text of attribute sets and dependencies, such as {A, B} -> {C},
// for explanations and test messages. The empty name is shown as "".
#pragma once

#include <string>

#include "depend/types.h"

namespace fdkeeper {

// Returns the names in ascending order between braces, separated by ", ".
std::string toString(const AttributeSet& names);

// Returns the left side, " -> " and the right side.
std::string toString(const Dependency& dependency);

}  // namespace fdkeeper
