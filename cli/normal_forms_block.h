// The block of --normal-forms: the keys and the highest normal form of every
// component and of the schema, with the violation that shows each form
// missed.
#pragma once

#include <ostream>

#include "cli/sections.h"
#include "depend/normal_forms.h"
#include "depend/types.h"

namespace fdkeeper {

// The most keys a keys line prints; the line says so when it holds fewer
// than the relation has.
inline constexpr std::size_t kPrintedKeys = 64;

// Writes, for each component and then for the schema, the line
// "<relation>: <form>" (the schema's prefixed by "schema "), the line
// "  keys ..." and, below BCNF, the line "  not <form>: <X> -> {A}; <why>";
// then "decomposition: <form>", the lowest form of the components. A form
// beyond the budget reads "undetermined: ..." with what is known.
void writeNormalForms(std::ostream& out, const NormalFormReport& report);

// Decides the forms of the numbered source and writes them, names taken from
// its index as printed: the block of --normal-forms. Time and memory those
// of visitNormalForms, beside the text written; one relation is held at a
// time.
void writeNormalFormsBlock(std::ostream& out, const Sections& sections);

}  // namespace fdkeeper
