// The data model of fdkeeper: attribute names, attribute sets, functional
// dependencies, dependency sets and decompositions, all plain ordered values.
#pragma once

#include <set>
#include <string>
#include <utility>

namespace fdkeeper {

// An attribute name: any bytes, the empty name included. std::string compares
// through char_traits<char>, which orders bytes as unsigned values, so the
// empty name comes first and a name starting with 0xE9 after every ASCII name.
using Attribute = std::string;

// Distinct names in ascending order; sets compare lexicographically.
using AttributeSet = std::set<Attribute>;

// (left side, right side): the left side determines the right side. The empty
// dependency has both sides empty.
using Dependency = std::pair<AttributeSet, AttributeSet>;

// Distinct dependencies ordered by left side, then right side.
using DependencySet = std::set<Dependency>;

// The components of a decomposition; equal components collapse into one.
using Decomposition = std::set<AttributeSet>;

}  // namespace fdkeeper
