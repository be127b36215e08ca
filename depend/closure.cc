#include "depend/closure.h"

#include <algorithm>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

// Applying each dependency once its whole left side is in, in whatever order,
// reaches the same least closed superset of start as repeated passes do.
AttributeSet closed(const DependencySet& dependencies,
                    const AttributeSet& start) {
  const AttributeIndex index = indexAttributes(dependencies, start);
  const DependencyTable table = tabulate(index, dependencies);
  std::vector<int> numbers;
  appendNumbers(index, start, numbers);
  ClosureScratch scratch;
  computeClosure(table, scratch, numbers, nullptr);
  std::vector<int> result = scratch.reached;
  std::sort(result.begin(), result.end());
  return namesOf(index, result);
}

}  // namespace fdkeeper
