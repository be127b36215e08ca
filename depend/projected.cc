/*
 * Reduces the source's dependencies once, then hands a visitor the dependencies holding on each
 * component and finally on all names. Each relation takes the cheapest route that fits: the ready
 * cover of the source when it holds every used name, elimination through project within a budget,
 * closures of all subsets when it is small, or else the dependencies lying inside it. The two
 * middle routes work in positions within the relation, so their results pass through minimumOf and
 * then renumber before the visit. One projector and one closure scratch serve all relations in
 * turn.
 */
#include "depend/projected.h"

#include <algorithm>

#include "depend/cover.h"
#include "depend/normal_forms.h"
#include "depend/projection.h"

namespace fdkeeper {

namespace {

// Returns a minimum cover of the dependencies fds among n names, in set
// order.
std::vector<Sides> minimumOf(std::vector<Fd> fds, int n) {
  std::sort(fds.begin(), fds.end(), [](const Fd& a, const Fd& b) {
    return std::tie(a.left, a.right) < std::tie(b.left, b.right);
  });
  std::vector<Sides> grouped;
  for (const Fd& fd : fds) {
    // The sort put equal left sides side by side, so comparing with the last group is enough: 0 ->
    // 1, 0 -> 2, 0 -> 2, 1 -> 2 become {0} -> {1, 2} and {1} -> {2}.
    if (grouped.empty() || grouped.back().left != fd.left) {
      grouped.push_back({fd.left, {}});
    }
    if (grouped.back().right.empty() ||
        grouped.back().right.back() != fd.right) {
      grouped.back().right.push_back(fd.right);
    }
  }
  const auto names = static_cast<std::size_t>(n);
  const DependencyTable cover =
      minimumCover(tableOf(grouped, names), names).cover;
  std::vector<Sides> result;
  for (int d = 0; d + 1 < static_cast<int>(cover.leftBegin.size()); ++d) {
    result.push_back(sidesOf(cover, d));
  }
  return result;
}

// Returns the sides in the source's numbers, for local ones of relation.
void renumber(std::vector<Sides>& cover, const std::vector<int>& relation) {
  // The relation ascends, so mapped sides stay ascending: with relation {2, 5, 9}, the local side
  // {0, 2} becomes {2, 9}.
  for (Sides& d : cover) {
    for (int& a : d.left) a = relation[a];
    for (int& a : d.right) a = relation[a];
  }
}

// Returns the dependencies of the table that lie within the relation, in
// set order: found through the users of its names, or the unconditional.
std::vector<Sides> within(const DependencyTable& t,
                          const std::vector<int>& relation) {
  std::vector<int> found(t.unconditional);
  for (int a : relation) {
    found.insert(found.end(), t.users.begin() + t.userBegin[a],
                 t.users.begin() + t.userBegin[a + 1]);
  }
  std::sort(found.begin(), found.end());
  // A dependency is listed once for each name of its left side in the relation, so a left side of
  // two such names brings it twice.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<Sides> inside;
  for (int d : found) {
    Sides sides = sidesOf(t, d);
    // One shared name was enough to be found: {1, 4} -> 3 turns up for relation {1, 2, 3} through
    // 1, and is dropped here because 4 is outside.
    if (!std::includes(relation.begin(), relation.end(), sides.left.begin(),
                       sides.left.end())) {
      continue;
    }
    std::vector<int> right;
    std::set_intersection(sides.right.begin(), sides.right.end(),
                          relation.begin(), relation.end(),
                          std::back_inserter(right));
    if (right.empty()) continue;
    inside.push_back({sides.left, right});
  }
  return inside;
}

}  // namespace

void visitProjections(
    const Source& source,
    const std::function<void(const ProjectedRelation&)>& visit) {
  const std::size_t names = source.index.names.size();
  const MinimumCover whole = minimumCover(source.dependencies, names);
  const DependencyTable& table = whole.minimal;
  // Every name of the minimal cover, ascending: a relation holding them all
  // holds its whole closure, whose minimum cover is the source's.
  std::vector<int> used(table.lefts);
  used.insert(used.end(), table.rights.begin(), table.rights.end());
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::vector<Sides> wholeCover;
  for (int d = 0; d + 1 < static_cast<int>(whole.cover.leftBegin.size()); ++d) {
    wholeCover.push_back(sidesOf(whole.cover, d));
  }

  // The projector keeps a pointer to table, so whole must outlive it.
  Projector projector = projectorOf(table, names);
  ClosureScratch scratch;
  const auto projectOnto = [&](const std::vector<int>& relation) {
    ProjectedRelation projected;
    projected.relation = relation;
    if (std::includes(relation.begin(), relation.end(), used.begin(),
                      used.end())) {
      projected.cover = wholeCover;
    } else {
      std::vector<Fd> fds;
      const int n = static_cast<int>(relation.size());
      // On failure project leaves fds empty, and the branches below start afresh from table.
      if (project(projector, relation, kCoverBudget, fds)) {
        projected.cover = minimumOf(std::move(fds), n);
        renumber(projected.cover, relation);
      } else if (n <= kExactNames) {
        projected.cover =
            minimumOf(projectBySubsets(table, scratch, relation), n);
        renumber(projected.cover, relation);
      } else {
        projected.exact = false;
        projected.cover = within(table, relation);
      }
    }
    visit(projected);
  };
  std::vector<int> relation;
  const std::vector<int>& begin = source.componentBegin;
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    relation.assign(source.componentNames.begin() + begin[c],
                    source.componentNames.begin() + begin[c + 1]);
    projectOnto(relation);
  }
  relation.resize(names);
  for (std::size_t a = 0; a < names; ++a) relation[a] = static_cast<int>(a);
  // The full list holds every used name, so this call takes the ready cover and is exact.
  projectOnto(relation);
}

}  // namespace fdkeeper
