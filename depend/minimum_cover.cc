#include "depend/minimum_cover.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "depend/cover.h"
#include "depend/derivation.h"
#include "depend/projection.h"

namespace fdkeeper {

// The method. minimalCover gives G: single names on the right, left sides
// reduced, no dependency implied by the others, joined by left side. Maier
// (JACM 1980) shows that such a G is minimum unless some class of left
// sides with one closure holds X and Y where X reaches Y under the
// dependencies outside the class (X directly determines Y); then X -> U
// and Y -> V may become Y -> UV, and merging every such X into a Y that
// directly determines no other left side of its class gives the minimum.
// Within a class, direct determination is a preorder; the left sides kept
// are the first in set order of each of its lowest classes, and every other
// merges into the first kept one it directly determines. A merge can leave a
// right-side name that follows without it, or a left-side name that can go;
// both are dropped, one at a time, until none is left.
//
// The bound. minimalCover: O(||F||^2) (depend/cover.h). The classes: three
// closures per dependency of G, hashed by their names, O(|G| * ||G||). The
// direct closures: one per left side of a class of two or more, each
// O(||G||), and a count per name reached and left side holding it, which is
// O(||G||) per closure again. The reductions: a closure per name of the
// result, O(||G||^2), for each round, and a round drops a name or ends. The
// steps: for each name on the right of G, a search for a given dependency it
// came from, O(||F||), or a path of them passed on, O(||F||) again, each
// given dependency met once; and for each given dependency with a name G does
// not take from it, one closure over the cover, O(||G||).

namespace {

std::uint64_t mix(int a) {
  std::uint64_t x = static_cast<std::uint64_t>(a) + 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

std::vector<int> unionOf(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> both;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(both));
  return both;
}

std::vector<int> without(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                      std::back_inserter(rest));
  return rest;
}

std::vector<int> commonOf(const std::vector<int>& a,
                          const std::vector<int>& b) {
  std::vector<int> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::back_inserter(common));
  return common;
}

bool setOrder(const Sides& a, const Sides& b) {
  return std::tie(a.left, a.right) < std::tie(b.left, b.right);
}

bool holdsAll(const ClosureScratch& scratch, const std::vector<int>& names) {
  return std::all_of(names.begin(), names.end(),
                     [&](int a) { return reached(scratch, a); });
}

// Returns per dependency of G whether its left side may share its closure
// with another's. Two left sides X and Y of one closure in a cover whose
// left sides are reduced each hold a name the other does not, and the names
// of X and Y outside the closure of their common part Z are not empty (else
// Z would do for X). The first of those names in an order where a name
// comes before those it reaches, say t in X, follows from Y, so some name
// of Y outside Z's closure reaches it; coming no earlier, that name shares
// t's strongly connected part. So both X and Y hold a name of a part of two
// names or more, which no chain of dependencies has (stair-2048, ladder-5000:
// no closure of a left side is taken).
std::vector<char> mayShare(const DependencyTable& g, std::size_t attributes) {
  const std::vector<int> rank = ranksOf(g, attributes);
  // Ranks number the parts of dependencies too, so they may pass the names.
  const int parts =
      rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1;
  std::vector<int> partSize(static_cast<std::size_t>(parts), 0);
  for (int r : rank) ++partSize[static_cast<std::size_t>(r)];
  const int k = static_cast<int>(g.leftBegin.size()) - 1;
  std::vector<char> may(static_cast<std::size_t>(k), 0);
  for (int d = 0; d < k; ++d) {
    for (int i = g.leftBegin[d]; i < g.leftBegin[d + 1]; ++i) {
      if (partSize[static_cast<std::size_t>(rank[g.lefts[i]])] > 1) may[d] = 1;
    }
  }
  return may;
}

// Returns the classes of G's left sides by closure, each ascending, in the
// order of their first dependency, among those that may share one (each of
// the others a class alone): left sides are hashed by their closure's
// names, and a hash shared is checked by two closures.
std::vector<std::vector<int>> closureClasses(const DependencyTable& g,
                                             const std::vector<Sides>& deps,
                                             const std::vector<char>& may,
                                             ClosureScratch& scratch) {
  const int k = static_cast<int>(deps.size());
  std::vector<std::pair<std::uint64_t, int>> keyed;
  std::vector<std::vector<int>> classes;
  // A few closures taken whole, ascending, with their left sides and how
  // often a left side proved to share them. A left side X within one has X+
  // within it, and reaching from X the left side of any dependency of that
  // closure's class shows X+ equal to it, which a closure stopped there
  // shows at a fraction of the cost
  // (page-10000, most of whose left sides share one closure: 1.60e9
  // instructions for --cover, 0.58e9 so). One is tried, the most shared; a
  // failed try ran whole, as a closure without it would have.
  struct Taken {
    int d = -1;
    std::size_t shared = 0;
    std::vector<int> closure;
    // The dependencies of its class found so far, marked in marks: reaching
    // the left side of any of them shows the class, often long before the
    // taken one's.
    std::vector<int> members;
  };
  std::array<Taken, 4> taken;
  // Per taken closure, per dependency: a member of its class.
  std::array<std::vector<char>, 4> marks;
  std::vector<std::pair<int, int>> sameAs;  // dependency, one of its class
  for (int d = 0; d < k; ++d) {
    if (!may[d]) {
      classes.push_back({d});
      continue;
    }
    const std::vector<int>& left = deps[d].left;
    Taken* tried = nullptr;
    for (Taken& t : taken) {
      if (t.d >= 0 && (tried == nullptr || t.shared > tried->shared) &&
          std::includes(t.closure.begin(), t.closure.end(), left.begin(),
                        left.end())) {
        tried = &t;
      }
    }
    if (tried != nullptr) {
      std::vector<char>& mark =
          marks[static_cast<std::size_t>(tried - taken.data())];
      if (computeClosure(g, scratch, left, nullptr, nullptr, nullptr, nullptr,
                         &mark)) {
        sameAs.emplace_back(d, tried->d);
        ++tried->shared;
        tried->members.push_back(d);
        mark[static_cast<std::size_t>(d)] = 1;
        continue;
      }
    } else {
      computeClosure(g, scratch, left, nullptr);
    }
    std::uint64_t hash = scratch.reached.size();
    for (int a : scratch.reached) hash += mix(a);
    keyed.emplace_back(hash, d);
    Taken* least = &taken[0];
    for (Taken& t : taken) {
      if (t.d < 0 || t.shared < least->shared) least = &t;
      if (t.d < 0) break;
    }
    std::vector<char>& mark =
        marks[static_cast<std::size_t>(least - taken.data())];
    if (mark.empty()) mark.assign(deps.size(), 0);
    for (int member : least->members)
      mark[static_cast<std::size_t>(member)] = 0;
    least->d = d;
    least->shared = 0;
    least->closure = scratch.reached;
    std::sort(least->closure.begin(), least->closure.end());
    least->members.assign(1, d);
    mark[static_cast<std::size_t>(d)] = 1;
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t run = 0; run < keyed.size();) {
    std::size_t end = run;
    while (end < keyed.size() && keyed[end].first == keyed[run].first) ++end;
    const std::size_t first = classes.size();
    for (std::size_t i = run; i < end; ++i) {
      const int d = keyed[i].second;
      std::size_t c = first;
      for (; c < classes.size(); ++c) {
        const int f = classes[c].front();
        computeClosure(g, scratch, deps[f].left, nullptr);
        if (!holdsAll(scratch, deps[d].left)) continue;
        computeClosure(g, scratch, deps[d].left, &deps[f].left);
        if (holdsAll(scratch, deps[f].left)) break;
      }
      if (c == classes.size()) classes.emplace_back();
      classes[c].push_back(d);
    }
    run = end;
  }
  if (!sameAs.empty()) {
    std::vector<int> classOf(deps.size(), -1);
    for (std::size_t c = 0; c < classes.size(); ++c) {
      for (int d : classes[c])
        classOf[static_cast<std::size_t>(d)] = static_cast<int>(c);
    }
    for (const auto& [d, of] : sameAs) {
      classes[static_cast<std::size_t>(classOf[static_cast<std::size_t>(of)])]
          .push_back(d);
    }
  }
  for (std::vector<int>& members : classes) {
    std::sort(members.begin(), members.end());
  }
  std::sort(classes.begin(), classes.end());
  return classes;
}

// Merges the left sides of one class of two or more, as the method says,
// recording each merge; merged dependencies lose their right side.
void mergeClass(const DependencyTable& g, std::vector<Sides>& deps,
                const std::vector<int>& members, ClosureScratch& scratch,
                std::vector<char>& live, std::vector<CoverStep>& steps) {
  const int c = static_cast<int>(members.size());
  for (int d : members) {
    for (int i = g.rightBegin[d]; i < g.rightBegin[d + 1]; ++i) live[i] = 0;
  }
  // Per name, the members whose left side holds it.
  std::vector<std::pair<int, int>> holders;
  for (int i = 0; i < c; ++i) {
    for (int a : deps[members[i]].left) holders.emplace_back(a, i);
  }
  std::sort(holders.begin(), holders.end());
  // reaches[i]: the other members whose left side lies in the closure of
  // member i's without the class, ascending.
  std::vector<std::vector<int>> reaches(c);
  std::vector<int> count(c, 0), touched;
  for (int i = 0; i < c; ++i) {
    computeClosure(g, scratch, deps[members[i]].left, nullptr, &live);
    touched.clear();
    for (int a : scratch.reached) {
      auto at = std::lower_bound(holders.begin(), holders.end(),
                                 std::make_pair(a, -1));
      for (; at != holders.end() && at->first == a; ++at) {
        if (count[at->second]++ == 0) touched.push_back(at->second);
      }
    }
    std::sort(touched.begin(), touched.end());
    for (int j : touched) {
      if (j != i &&
          count[j] == static_cast<int>(deps[members[j]].left.size())) {
        reaches[i].push_back(j);
      }
      count[j] = 0;
    }
  }
  for (int d : members) {
    for (int i = g.rightBegin[d]; i < g.rightBegin[d + 1]; ++i) live[i] = 1;
  }
  const auto reachesTo = [&](int i, int j) {
    return std::binary_search(reaches[i].begin(), reaches[i].end(), j);
  };
  std::vector<char> kept(c, 0);
  for (int i = 0; i < c; ++i) {
    const bool lowest = std::all_of(reaches[i].begin(), reaches[i].end(),
                                    [&](int j) { return reachesTo(j, i); });
    kept[i] = static_cast<char>(lowest &&
                                (reaches[i].empty() || reaches[i].front() > i));
  }
  for (int i = 0; i < c; ++i) {
    if (kept[i]) continue;
    int target = -1;
    for (int j : reaches[i]) {
      if (kept[j]) {
        target = j;
        break;
      }
    }
    Sides& into = deps[members[target]];
    Sides& merged = deps[members[i]];
    CoverStep step{CoverStepKind::kMerged, merged, {}, {into}};
    into.right = unionOf(into.right, merged.right);
    step.from.push_back(into);
    steps.push_back(std::move(step));
    merged.right.clear();
  }
}

// Drops, one at a time, right-side names that follow without themselves,
// then left-side names that can go, until neither is left; deps is in set
// order and stays so.
void reduceSides(const DependencyTable& g, std::vector<Sides>& deps,
                 std::size_t attributes, ClosureScratch& scratch,
                 std::vector<CoverStep>& steps) {
  // A dependency of one right-side name keeps it: dropping it would drop
  // the dependency, and the cover is minimum. A left side of G whose right
  // side still holds a name of G's right side of it keeps every name, since
  // no part of it gives that name.
  const auto leftReduced = [&](const Sides& d) {
    int lo = 0, hi = static_cast<int>(g.leftBegin.size()) - 1;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (std::lexicographical_compare(g.lefts.begin() + g.leftBegin[mid],
                                       g.lefts.begin() + g.leftBegin[mid + 1],
                                       d.left.begin(), d.left.end())) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo == static_cast<int>(g.leftBegin.size()) - 1) return false;
    const Sides own = sidesOf(g, lo);
    return own.left == d.left && !commonOf(own.right, d.right).empty();
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (Sides& d : deps) {
      const std::vector<int> onLeft = commonOf(d.right, d.left);
      if (onLeft.empty()) continue;
      steps.push_back({CoverStepKind::kRightOnLeft, d, onLeft, {}});
      d.right = without(d.right, onLeft);
    }
    DependencyTable t = tableOf(deps, attributes);
    std::vector<char> live(t.rights.size(), 1);
    for (std::size_t d = 0; d < deps.size(); ++d) {
      std::vector<int> dropped;
      if (deps[d].right.size() < 2) continue;
      for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
        const std::vector<int> goal{t.rights[i]};
        live[i] = 0;
        computeClosure(t, scratch, deps[d].left, &goal, &live);
        if (reached(scratch, t.rights[i])) {
          dropped.push_back(t.rights[i]);
        } else {
          live[i] = 1;
        }
      }
      if (dropped.empty()) continue;
      steps.push_back({CoverStepKind::kRightNames, deps[d], dropped, {}});
      deps[d].right = without(deps[d].right, dropped);
      changed = true;
    }
    if (changed) t = tableOf(deps, attributes);
    for (Sides& d : deps) {
      if (leftReduced(d)) continue;
      for (std::size_t i = 0; i < d.left.size();) {
        std::vector<int> rest = d.left;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        computeClosure(t, scratch, rest, &d.right);
        if (!holdsAll(scratch, d.right)) {
          ++i;
          continue;
        }
        steps.push_back({CoverStepKind::kLeftNames, d, {d.left[i]}, {}});
        d.left = std::move(rest);
        t = tableOf(deps, attributes);
        changed = true;
      }
    }
    // A right side emptied goes; left sides made equal are joined. Neither
    // happens to a minimum cover, but a step is recorded if it did.
    std::vector<Sides> next;
    for (Sides& d : deps) {
      if (d.right.empty()) {
        steps.push_back({CoverStepKind::kEmptyRight, d, {}, {}});
        changed = true;
        continue;
      }
      next.push_back(std::move(d));
    }
    std::sort(next.begin(), next.end(), setOrder);
    deps.clear();
    for (Sides& d : next) {
      if (!deps.empty() && deps.back().left == d.left) {
        CoverStep step{CoverStepKind::kMerged, d, {}, {deps.back()}};
        deps.back().right = unionOf(deps.back().right, d.right);
        step.from.push_back(deps.back());
        steps.push_back(std::move(step));
        changed = true;
        continue;
      }
      deps.push_back(std::move(d));
    }
  }
}

// The given dependencies that G's take one name from: each dependency of G
// with the name on its right takes it from a given one that holds it on the
// right, not on the left, and G's left side within its own, no two from the
// same, since each given one turns into one of G. minimalCover made each
// from a different one, so such a choice exists: the first free one of the
// same left side, else the first free one, else one taken passes to another
// that fits its taker (an augmenting path, as in a bipartite matching).
struct SourceMatching {
  const DependencyTable& table;  // the given dependencies
  const DependencyTable& g;      // the minimal cover
  int name;
  const int* holders;  // the given dependencies with name on the right
  const int* holdersEnd;
  // Per holder, by its place among the holders, so that the memory is that
  // of the most holders of a name, not of every given dependency.
  std::vector<int>& takerOf;    // of G, or -1
  std::vector<unsigned>& seen;  // on the path
  unsigned stamp;

  bool fits(int d, int s) const {
    const auto first = table.lefts.begin() + table.leftBegin[s];
    const auto last = table.lefts.begin() + table.leftBegin[s + 1];
    return !std::binary_search(first, last, name) &&
           std::includes(first, last, g.lefts.begin() + g.leftBegin[d],
                         g.lefts.begin() + g.leftBegin[d + 1]);
  }

  bool takeFree(int d) {
    const int size = g.leftBegin[d + 1] - g.leftBegin[d];
    const int* found = nullptr;
    for (const int* s = holders; s != holdersEnd; ++s) {
      if (takerOf[s - holders] >= 0 || !fits(d, *s)) continue;
      if (table.leftBegin[*s + 1] - table.leftBegin[*s] == size) {
        found = s;
        break;
      }
      if (found == nullptr) found = s;
    }
    if (found != nullptr) takerOf[found - holders] = d;
    return found != nullptr;
  }

  // Depth at most the dependencies of G with name on the right.
  bool place(int d) {
    for (const int* s = holders; s != holdersEnd; ++s) {
      const std::ptrdiff_t at = s - holders;
      if (seen[at] == stamp || !fits(d, *s)) continue;
      seen[at] = stamp;
      if (takerOf[at] < 0 || place(takerOf[at])) {
        takerOf[at] = d;
        return true;
      }
    }
    return false;
  }
};

}  // namespace

Sides sidesOf(const DependencyTable& t, int d) {
  return {
      {t.lefts.begin() + t.leftBegin[d], t.lefts.begin() + t.leftBegin[d + 1]},
      {t.rights.begin() + t.rightBegin[d],
       t.rights.begin() + t.rightBegin[d + 1]}};
}

DependencyTable tableOf(const std::vector<Sides>& dependencies,
                        std::size_t attributes) {
  DependencyTable t;
  t.leftBegin.reserve(dependencies.size() + 1);
  t.rightBegin.reserve(dependencies.size() + 1);
  for (const Sides& d : dependencies) {
    if (d.left.empty()) {
      t.unconditional.push_back(static_cast<int>(t.leftBegin.size()));
    }
    t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
    t.rightBegin.push_back(static_cast<int>(t.rights.size()));
    t.lefts.insert(t.lefts.end(), d.left.begin(), d.left.end());
    t.rights.insert(t.rights.end(), d.right.begin(), d.right.end());
  }
  t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
  t.rightBegin.push_back(static_cast<int>(t.rights.size()));
  indexUsers(t, attributes);
  return t;
}

std::vector<std::vector<int>> closureClassesOf(const DependencyTable& table,
                                               std::size_t attributes) {
  std::vector<Sides> deps;
  for (int d = 0; d + 1 < static_cast<int>(table.leftBegin.size()); ++d) {
    deps.push_back(sidesOf(table, d));
  }
  ClosureScratch scratch;
  return closureClasses(table, deps, mayShare(table, attributes), scratch);
}

MinimumCover minimumCover(const DependencyTable& table,
                          std::size_t attributes) {
  MinimumCover result;
  result.minimal = minimalCover(table, attributes);
  const DependencyTable& g = result.minimal;
  std::vector<Sides> deps;
  deps.reserve(g.leftBegin.size() - 1);
  for (int d = 0; d + 1 < static_cast<int>(g.leftBegin.size()); ++d) {
    deps.push_back(sidesOf(g, d));
  }
  ClosureScratch scratch;
  std::vector<char> live(g.rights.size(), 1);
  for (const std::vector<int>& members :
       closureClasses(g, deps, mayShare(g, attributes), scratch)) {
    if (members.size() < 2) continue;
    mergeClass(g, deps, members, scratch, live, result.merges);
  }
  // Without a merge the cover is G, whose sides are reduced already: a
  // right-side name that followed without itself would be a single of G
  // implied by the others.
  if (!result.merges.empty()) {
    deps.erase(std::remove_if(deps.begin(), deps.end(),
                              [](const Sides& d) { return d.right.empty(); }),
               deps.end());
    reduceSides(g, deps, attributes, scratch, result.merges);
  }
  result.cover = tableOf(deps, attributes);
  return result;
}

void visitCoverSteps(const DependencyTable& table, std::size_t attributes,
                     const MinimumCover& cover,
                     const std::function<void(const CoverStep&)>& visit) {
  const DependencyTable& g = cover.minimal;
  const int given = table.leftBegin.empty()
                        ? 0
                        : static_cast<int>(table.leftBegin.size()) - 1;
  std::vector<int> holderBegin, holders, makerBegin, makers;
  indexByKey(attributes, table.rightBegin, table.rights, holderBegin, holders);
  indexByKey(attributes, g.rightBegin, g.rights, makerBegin, makers);
  std::vector<int> takerOf;
  std::vector<unsigned> seen;
  unsigned stamp = 0;
  std::vector<std::tuple<int, int, int>> taken;  // given, of G, name
  // Every name's sources, SourceMatching says how.
  for (int a = 0; a < static_cast<int>(attributes); ++a) {
    if (makerBegin[a] == makerBegin[a + 1]) continue;
    const auto holding =
        static_cast<std::size_t>(holderBegin[a + 1] - holderBegin[a]);
    takerOf.assign(holding, -1);
    seen.assign(holding, 0);
    SourceMatching m{table,
                     g,
                     a,
                     holders.data() + holderBegin[a],
                     holders.data() + holderBegin[a + 1],
                     takerOf,
                     seen,
                     0};
    for (int k = makerBegin[a]; k < makerBegin[a + 1]; ++k) {
      if (m.takeFree(makers[k])) continue;
      m.stamp = ++stamp;  // one a path: fewer than the names G makes
      m.place(makers[k]);
    }
    for (const int* s = m.holders; s != m.holdersEnd; ++s) {
      const int taker = takerOf[static_cast<std::size_t>(s - m.holders)];
      if (taker >= 0) taken.emplace_back(*s, taker, a);
    }
  }
  std::sort(taken.begin(), taken.end());
  const auto leftOf = [&](const DependencyTable& t, int d) {
    return std::make_pair(t.lefts.begin() + t.leftBegin[d],
                          t.lefts.begin() + t.leftBegin[d + 1]);
  };

  std::size_t next = 0;
  for (int s = 0; s < given; ++s) {
    const Sides sides = sidesOf(table, s);
    if (sides.right.empty()) {
      visit({CoverStepKind::kEmptyRight, sides, {}, {}});
      continue;
    }
    const std::vector<int> onLeft = commonOf(sides.right, sides.left);
    if (!onLeft.empty()) {
      visit({CoverStepKind::kRightOnLeft, sides, onLeft, {}});
    }
    while (next < taken.size() && std::get<0>(taken[next]) == s) {
      const int d = std::get<1>(taken[next]);
      Sides part{sides.left, {}};
      for (; next < taken.size() && std::get<0>(taken[next]) == s &&
             std::get<1>(taken[next]) == d;
           ++next) {
        part.right.push_back(std::get<2>(taken[next]));
      }
      const auto [first, last] = leftOf(g, d);
      const std::vector<int> reduced(first, last);
      if (reduced != sides.left) {
        visit({CoverStepKind::kLeftNames,
               part,
               without(sides.left, reduced),
               {}});
      }
    }
  }
  // The names of one dependency of G taken from two given ones or more
  // were joined.
  std::vector<std::tuple<int, int, int>> byKept = taken;
  std::sort(byKept.begin(), byKept.end(), [](const auto& x, const auto& y) {
    return std::tie(std::get<1>(x), std::get<0>(x), std::get<2>(x)) <
           std::tie(std::get<1>(y), std::get<0>(y), std::get<2>(y));
  });
  for (std::size_t i = 0; i < byKept.size();) {
    const int d = std::get<1>(byKept[i]);
    CoverStep step{CoverStepKind::kJoined, sidesOf(g, d), {}, {}};
    const std::vector<int> left = step.at.left;
    for (; i < byKept.size() && std::get<1>(byKept[i]) == d; ++i) {
      if (step.from.empty() ||
          std::get<0>(byKept[i - 1]) != std::get<0>(byKept[i])) {
        step.from.push_back({left, {}});
      }
      step.from.back().right.push_back(std::get<2>(byKept[i]));
    }
    if (step.from.size() > 1) visit(step);
  }
  for (const CoverStep& step : cover.merges) visit(step);
  DerivationScratch scratch;
  next = 0;
  for (int s = 0; s < given; ++s) {
    const Sides sides = sidesOf(table, s);
    std::vector<int> rest = without(sides.right, sides.left);
    std::vector<int> names;
    for (; next < taken.size() && std::get<0>(taken[next]) == s; ++next) {
      names.push_back(std::get<2>(taken[next]));
    }
    std::sort(names.begin(), names.end());
    rest = without(rest, names);
    if (rest.empty()) continue;
    bool found = false;
    const std::vector<int> used =
        proof(cover.cover, scratch, sides.left, rest, found, kListedProof);
    CoverStep step{CoverStepKind::kFollows, {sides.left, rest}, {}, {}};
    step.longProof = used.size() > kListedProof;
    if (step.longProof) {
      step.from.push_back(sidesOf(cover.cover, used.back()));
    } else {
      for (int d : used) step.from.push_back(sidesOf(cover.cover, d));
    }
    visit(step);
  }
}

}  // namespace fdkeeper
