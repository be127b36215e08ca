/*
 * Prints the components a repair adds, then their count. The work is done by repair, for name sets
 * or for a numbered source, and both ways end in the same closing line.
 */
#include "cli/repair_block.h"

#include <cstddef>
#include <vector>

#include "depend/format.h"
#include "depend/repair.h"

namespace fdkeeper {

namespace {

void writeCount(std::ostream& out, std::size_t added) {
  // With nothing added no "add" line came before, so this line stands alone.
  if (added == 0) {
    out << "nothing to add\n";
  } else {
    out << added << (added == 1 ? " component added\n" : " components added\n");
  }
}

}  // namespace

void writeAdded(std::ostream& out, const Decomposition& added) {
  for (const AttributeSet& component : added) {
    out << "add " << toString(component) << '\n';
  }
  writeCount(out, added.size());
}

void writeRepairBlock(std::ostream& out, const Decomposition& decomposition,
                      const DependencySet& dependencies) {
  writeAdded(out, repair(decomposition, dependencies));
}

void writeRepairBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  // A verdict already reached is passed on to repair; without one, repair gets the source alone.
  // The components come as numbers, which the index turns into names.
  const std::vector<std::vector<int>> added =
      sections.preserved ? repair(source, *sections.preserved) : repair(source);
  for (const std::vector<int>& component : added) {
    out << "add " << namesText(source.index, component) << '\n';
  }
  writeCount(out, added.size());
}

}  // namespace fdkeeper
