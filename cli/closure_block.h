// The block of --closure=NAMES: the closure of a set of names under the
// source's dependencies, with the dependencies that grew it.
#pragma once

#include <ostream>
#include <string>

#include "cli/sections.h"

namespace fdkeeper {

// Reads names as a component line and writes "<names>+ = <closure>", then
// one line per dependency that added a name, in the order applied, with the
// names it added ("  {A} -> {B, C} adds {B}"), or "  no dependency applies";
// then, for names the source does not hold, a note that each stands for
// itself alone. One closure: time linear in the dependencies it applies and
// the text written.
void writeClosureBlock(std::ostream& out, const Sections& sections,
                       const std::string& names);

}  // namespace fdkeeper
