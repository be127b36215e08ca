/*
 * Writes the projected dependencies of each relation as visitProjections hands it over, so no list
 * of relations is built here. Components and schema arrive through one callback, told apart by a
 * countdown, and names are looked up in the index of the source as each line is put together.
 */
#include "cli/project_block.h"

#include <string>

#include "depend/format.h"
#include "depend/normal_forms.h"
#include "depend/projected.h"

namespace fdkeeper {

namespace {

std::string counted(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " dependency" : " dependencies");
}

}  // namespace

void writeProjectBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  std::size_t left = source.componentBegin.size() - 1;
  std::string line;
  visitProjections(source, [&](const ProjectedRelation& projected) {
    line.clear();
    // Tested before the countdown: with two components, left is 2, 1, then 0 at the schema. The
    // guard keeps the unsigned count from wrapping.
    if (left == 0) line = "schema ";
    if (left > 0) --left;
    appendNames(line, source.index, projected.relation.data(),
                projected.relation.data() + projected.relation.size());
    line += ": ";
    if (projected.exact) {
      line += counted(projected.cover.size());
    } else {
      line += "not all found: the projection grew past " +
              std::to_string(kCoverBudget) + " dependencies; " +
              counted(projected.cover.size()) +
              " of the minimal cover hold here";
    }
    out << line << '\n';
    // Runs for an inexact projection too, whose cover then holds only the dependencies counted
    // above.
    for (const Sides& d : projected.cover) {
      line = "  ";
      appendNames(line, source.index, d.left.data(),
                  d.left.data() + d.left.size());
      line += " -> ";
      appendNames(line, source.index, d.right.data(),
                  d.right.data() + d.right.size());
      out << line << '\n';
    }
  });
}

}  // namespace fdkeeper
