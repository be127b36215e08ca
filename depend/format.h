// Canonical text of attribute sets and dependencies, such as {A, B} -> {C},
// for the blocks and test messages, from the data model's sets or from the
// numbers of a source. The empty name is shown as "".
#pragma once

#include <string>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"
#include "depend/types.h"

namespace fdkeeper {

// Returns the names in ascending order between braces, separated by ", ".
std::string toString(const AttributeSet& names);

// Returns the left side, " -> " and the right side.
std::string toString(const Dependency& dependency);

// Append the text toString gives for the names of the numbers [first, last)
// of index, which ascend, and for dependency d of table: linear in the
// text, so that a block of many long sets builds no set on the way.
void appendNames(std::string& text, const AttributeIndex& index,
                 const int* first, const int* last);
void appendDependency(std::string& text, const AttributeIndex& index,
                      const DependencyTable& table, int d);

// appendNames into a text of its own.
std::string namesText(const AttributeIndex& index,
                      const std::vector<int>& numbers);

}  // namespace fdkeeper
