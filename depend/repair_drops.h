// The last step of the repair: which of the components it added go again,
// and what that step shares with the rest of the repair.
#pragma once

#include <vector>

#include "depend/dependency_table.h"
#include "depend/reach.h"

namespace fdkeeper {

// A group of the cover that the given components lose: its position in the
// cover and its names.
struct LostGroup {
  int dependency;
  std::vector<int> names;
};

// An added component: where it is in the engine, and the group naming it
// (-1 for the key).
struct Added {
  int at, group;
};

// Returns a present component whose closure holds every name of the schema,
// or -1 when there is none. When they preserve the dependencies,
// that is exactly when their join is lossless: such a component's row of the
// chase becomes all a, and a row that becomes all a has a closure that holds
// the schema. A name on no right side is in every such component, and without
// empty left sides such a component has a name in every linked part of the
// schema (parts, from linkedParts), so only those holding all of them are
// closed. The components in more, when given, count as present after those
// of the engine.
int holdsKey(Reach& reach, const std::vector<char>& derived,
             const std::vector<int>& parts,
             const std::vector<std::vector<int>>* more = nullptr);

// Drops from added (in set order, present in reach) each component, in
// ascending order, whose leaving keeps every group of cover preserved and
// a component holding a key; witness is a present component that holds
// one. lost are the groups the given components lose, derived the names on
// some right side of cover, parts its linked parts (linkedParts). With the
// notation of depend/repair.h: O((|F| + k * (l + 64)) * (m + |F|) * s) time
// and O(s + min(n, 4096)^2 / 8) memory (derivation in depend/repair.cc).
void dropUnneeded(Reach& reach, const DependencyTable& cover,
                  const std::vector<LostGroup>& lost, std::vector<Added>& added,
                  int witness, const std::vector<char>& derived,
                  const std::vector<int>& parts);

}  // namespace fdkeeper
