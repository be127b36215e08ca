#include "depend/closure.h"

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

// Applying each dependency once its whole left side is in, in whatever order,
// reaches the same least closed superset of start as repeated passes do.
AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start) {
  const AttributeIndex index = indexAttributes(dependencies, start);
  const DependencyTable table = tabulate(index, dependencies);
  ClosureScratch scratch;
  Bits reach = toBits(index, start);
  close(table, scratch, reach, nullptr);
  return toSet(index, reach);
}

}  // namespace fdkeeper
