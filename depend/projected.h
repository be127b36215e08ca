// The dependencies that hold on each component and on the schema: a minimum
// cover of what the source's dependencies imply among the relation's names,
// not only the given dependencies that lie within it.
//
// Per relation, the bound of project (depend/projection.h) with budget
// kCoverBudget, or 2^kExactNames closures of O(||F||) past it, then that of
// minimumCover (depend/minimum_cover.h) on at most kCoverBudget
// dependencies; once for the source, minimumCover's own (the schema's).
#pragma once

#include <functional>
#include <vector>

#include "depend/minimum_cover.h"
#include "depend/source.h"

namespace fdkeeper {

// The dependencies that hold on one relation, in the source's numbers.
struct ProjectedRelation {
  std::vector<int> relation;  // ascending
  // A minimum cover of the projection, in set order; or, when not exact,
  // the dependencies of the source's minimal cover that lie within the
  // relation, which hold on it, though more may.
  std::vector<Sides> cover;
  // False when the projection grew past kCoverBudget dependencies on a
  // relation of more than kExactNames names.
  bool exact = true;
};

// Calls visit with the projection onto each component, in the
// decomposition's order, then onto the schema (every name of the source),
// holding one at a time.
void visitProjections(
    const Source& source,
    const std::function<void(const ProjectedRelation&)>& visit);

}  // namespace fdkeeper
