#include "cli/repair_block.h"

#include "depend/format.h"
#include "depend/repair.h"

namespace fdkeeper {

void writeAdded(std::ostream& out, const Decomposition& added) {
  for (const AttributeSet& component : added) {
    out << "add " << toString(component) << '\n';
  }
  if (added.empty()) {
    out << "nothing to add\n";
  } else {
    out << added.size()
        << (added.size() == 1 ? " component added\n" : " components added\n");
  }
}

void writeRepairBlock(std::ostream& out, const Decomposition& decomposition,
                      const DependencySet& dependencies) {
  writeAdded(out, repair(decomposition, dependencies));
}

}  // namespace fdkeeper
