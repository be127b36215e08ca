#include "depend/repair.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/cover.h"
#include "depend/dependency_table.h"
#include "depend/preserve.h"
#include "depend/reach.h"
#include "depend/repair_drops.h"
#include "depend/source.h"

namespace fdkeeper {

// The bound. The verdict first, O(|F| * (m + |F|) * s) (depend/preserve.h);
// the minimal cover, O(||F||^2) within O(||F|| * s) (depend/cover.h); a reach
// for each of its groups to find the lost ones, O((m + |F|) * s) each. The
// key: one closure for the names on no right side, then one within a part for
// each name, O(n * s). The drop tests, one pass over the k added components:
// the entry test asks each member of a component of at most 8 names once
// whether it follows from the others, a closure, O(s * ||F||) over the run,
// and otherwise reads counts; then, before the reach of a group other than
// the tested one, two searches for each name of its right side, which read
// each name once and each member of the components of at most 16 names
// holding it, O(m) each, besides at most one closure per name over the run,
// O(n * s); then one reach for the tested group, at most 64
// closures and reaches to show the component gives nothing new, or one reach
// for each of the l groups left without a home, each reach O((m + 1) * s)
// since no two groups share a left side, and after a reach that preserves a
// group, the components it came through, O(n + m * s), within the same
// bound; and a test for a component holding
// a key when the one tested is that component, one closure per component,
// O(m * s). Memory: the engine's O(s), the cover's O(||F|| + min(n, 4096)^2 /
// 8), per member of a component one verdict and per name one count, and the
// components groups came through, within ||F||; the searches' marks, O(n),
// and the closures of single names, at most 4,096^2 / 8 bytes. With those
// closures kept and no empty left side, the reaches of the drop tests are
// masked: a name that joins reads its holders and, for each, an answer kept
// per set of the holder's names, at most one closure each, or for one of
// the at most 4 wider than 32 names a closure per round that adds a name
// of a component, O(m * s) a reach, within the bound above; a proof that a name
// stays out first sets apart at most 16 names, each read so. The masked reach
// keeps per name its marks, holders and way in, O(n + m), and per component of
// at most 8 names 2^8 <= 32 * 8 answers, those of wider ones hashed, at most m
// at once: O(n + m). The names that share a closure come from one search
// over the dependencies of one name on the left, O(n + ||F||).

namespace {

// Per attribute: on some right side of the table.
std::vector<char> derivedNames(const Reach& reach) {
  std::vector<char> derived(indexOf(reach).names.size(), 0);
  for (int a : tableOf(reach).rights) derived[a] = 1;
  return derived;
}

// Returns every name of the source, ascending: the schema, whatever the
// components, so that a name only a dependency mentions needs one too.
std::vector<int> schemaOf(const Reach& reach) {
  std::vector<int> schema(indexOf(reach).names.size());
  for (std::size_t a = 0; a < schema.size(); ++a) {
    schema[a] = static_cast<int>(a);
  }
  return schema;
}

// Returns true when the names of another of the groups in naming (each
// name with the groups naming it, one for each set of names) hold those of
// the group.
bool withinAnother(const std::vector<std::vector<int>>& naming,
                   const std::vector<LostGroup>& lost, int group) {
  const std::vector<int>& names = lost[group].names;
  const int rarest = *std::min_element(
      names.begin(), names.end(),
      [&](int x, int y) { return naming[x].size() < naming[y].size(); });
  for (int other : naming[rarest]) {
    const std::vector<int>& wider = lost[other].names;
    if (wider.size() > names.size() &&
        std::includes(wider.begin(), wider.end(), names.begin(), names.end())) {
      return true;
    }
  }
  return false;
}

// Returns a key of schema (ascending): the schema, shrunk name by name in
// ascending order while the closure of what is left still holds the whole
// schema. What is left without a still holds it exactly when its closure
// reaches a, which is so at once when a dependency making a has its left
// side in what is left; otherwise a closure tells, stopping at a. A name on
// no right side is never reached and needs no test.
std::vector<int> keyOf(Reach& reach, const std::vector<char>& derived,
                       std::vector<int> schema) {
  std::vector<char> in(indexOf(reach).names.size(), 0);
  for (int a : schema) in[a] = 1;
  const DependencyTable& t = tableOf(reach);
  std::vector<int> makerBegin, makers;
  indexByKey(in.size(), t.rightBegin, t.rights, makerBegin, makers);
  const auto madeInside = [&](int a) {
    for (int i = makerBegin[a]; i < makerBegin[a + 1]; ++i) {
      const int d = makers[i];
      if (std::all_of(t.lefts.begin() + t.leftBegin[d],
                      t.lefts.begin() + t.leftBegin[d + 1],
                      [&](int b) { return in[b] != 0; })) {
        return true;
      }
    }
    return false;
  };
  // What is left without a reaches a exactly when its names in a's part do.
  const std::vector<int> parts = linkedParts(t, in.size());
  std::vector<int> partBegin, partNames, inPart(schema.size());
  for (std::size_t i = 0; i < schema.size(); ++i) inPart[i] = parts[schema[i]];
  std::vector<int> positions(schema.size() + 1);
  for (std::size_t i = 0; i <= schema.size(); ++i) {
    positions[i] = static_cast<int>(i);
  }
  indexByKey(in.size(), positions, inPart, partBegin, partNames);
  // A name on no right side stays in every key, so what follows from those
  // names alone follows from what is left at every step, with no closure
  // of its own; on the fan and the staircase with unused names that is
  // every name (--repair on fan-2000: 40 ms, 93 ms without; stairu-2048:
  // 64 ms, 93 ms without).
  std::vector<int> key, fewer, goal(1);
  for (int a : schema) {
    if (!derived[a]) fewer.push_back(a);
  }
  computeClosure(t, scratchOf(reach), fewer, nullptr);
  std::vector<char> given(in.size(), 0);
  for (int a : scratchOf(reach).reached) given[a] = 1;
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const int a = schema[i];
    if (derived[a] && given[a]) {
      in[a] = 0;
      continue;
    }
    bool follows = false;
    if (derived[a]) {
      in[a] = 0;
      follows = madeInside(a);
      if (!follows) {
        fewer.clear();
        for (int j = partBegin[parts[a]]; j < partBegin[parts[a] + 1]; ++j) {
          if (in[schema[partNames[j]]]) fewer.push_back(schema[partNames[j]]);
        }
        goal[0] = a;
        computeClosure(t, scratchOf(reach), fewer, &goal);
        follows = reached(scratchOf(reach), a);
      }
    }
    if (follows) continue;
    in[a] = 1;
    key.push_back(a);
  }
  return key;
}

}  // namespace

// Shared with the drop pass; what it answers: depend/repair_drops.h.
int holdsKey(Reach& reach, const std::vector<char>& derived,
             const std::vector<int>& parts,
             const std::vector<std::vector<int>>* more) {
  const std::vector<int> goal = schemaOf(reach);
  const std::vector<std::vector<int>>& given = componentsOf(reach);
  const std::size_t count = given.size() + (more ? more->size() : 0);
  std::size_t underived = 0;
  std::vector<int> seen(parts.size(), -1);  // per part: the latest that met it
  std::size_t partsNeeded = 0;
  if (tableOf(reach).unconditional.empty()) {
    for (int a : goal) {
      if (seen[parts[a]] < 0) ++partsNeeded;
      seen[parts[a]] = 0;
    }
  }
  for (int a : goal) underived += derived[a] ? 0 : 1;
  for (std::size_t i = 0; i < count; ++i) {
    const bool engine = i < given.size();
    const std::vector<int>& start =
        engine ? given[i] : (*more)[i - given.size()];
    if ((engine && !isPresent(reach, static_cast<int>(i))) ||
        start.size() < underived || start.size() < partsNeeded) {
      continue;
    }
    std::size_t held = 0;  // names of the component on no right side
    std::size_t met = 0;   // parts of the schema it meets
    for (int a : start) {
      held += derived[a] ? 0 : 1;
      if (seen[parts[a]] >= 0 && seen[parts[a]] != static_cast<int>(i) + 1) {
        seen[parts[a]] = static_cast<int>(i) + 1;
        ++met;
      }
    }
    if (held < underived || met < partsNeeded) continue;
    ClosureScratch& scratch = scratchOf(reach);
    computeClosure(tableOf(reach), scratch, start, &goal);
    bool whole = true;
    for (int a : goal) whole = whole && reached(scratch, a);
    if (whole) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::vector<int>> repair(const Source& source) {
  return repair(source, preserve(source));
}

std::vector<std::vector<int>> repair(const Source& source, bool preserved) {
  const std::size_t attributes = source.index.names.size();
  if (preserved) {
    Reach reach = makeReach(source);
    const DependencyTable& t = source.dependencies;
    const std::vector<char> derived = derivedNames(reach);
    if (holdsKey(reach, derived, linkedParts(t, attributes)) >= 0) return {};
    // No group of a cover is lost, so a key is the one addition, and its
    // drop test fails: no given component holds one. The key is the same
    // under the dependencies as under a cover, as both give the same
    // closures, so no cover is needed (--repair on copies-4096: 0.25 s and
    // 21 MB, 0.32 s and 30 MB through the cover).
    return {keyOf(reach, derived, schemaOf(reach))};
  }
  // The cover implies what the dependencies imply, so it serves every test
  // below in their place, and it is smaller: it loses nothing exactly when
  // they are preserved. The given components preserve every group but the
  // lost ones, and the more components, the more they preserve.
  const DependencyTable cover = minimalCover(source.dependencies, attributes);
  std::vector<std::vector<int>> components;
  const std::vector<int>& begin = source.componentBegin;
  // Room for one more, as a key alone is the most common addition: adding
  // it then moves no component and doubles no array.
  components.reserve(begin.size());
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    components.emplace_back(source.componentNames.begin() + begin[c],
                            source.componentNames.begin() + begin[c + 1]);
  }
  const std::size_t given = components.size();
  Reach reach = makeReach(source.index, cover, std::move(components));
  std::vector<LostGroup> lost;
  const int count = static_cast<int>(cover.leftBegin.size()) - 1;
  for (int d = 0; d < count; ++d) {
    if (reaches(reach, d)) continue;
    LostGroup group{d, {}};
    std::merge(cover.lefts.begin() + cover.leftBegin[d],
               cover.lefts.begin() + cover.leftBegin[d + 1],
               cover.rights.begin() + cover.rightBegin[d],
               cover.rights.begin() + cover.rightBegin[d + 1],
               std::back_inserter(group.names));
    lost.push_back(std::move(group));
  }
  // The candidates: one group for each set of names, the first, in the set
  // order of the names, which their numbers keep.
  std::vector<int> candidates(lost.size());
  for (std::size_t g = 0; g < lost.size(); ++g) {
    candidates[g] = static_cast<int>(g);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](int x, int y) { return lost[x].names < lost[y].names; });
  candidates.erase(
      std::unique(candidates.begin(), candidates.end(),
                  [&](int x, int y) { return lost[x].names == lost[y].names; }),
      candidates.end());
  // The added components in set order.
  std::vector<Added> added;
  std::vector<std::vector<int>> adding;
  {
    // A vector per name, gone before the engine grows.
    std::vector<std::vector<int>> naming(attributes);  // per name
    for (int group : candidates) {
      for (int a : lost[group].names) naming[a].push_back(group);
    }
    for (int group : candidates) {
      if (withinAnother(naming, lost, group)) continue;
      added.push_back({static_cast<int>(given + adding.size()), group});
      adding.push_back(lost[group].names);
    }
  }
  std::vector<int>().swap(candidates);
  const std::vector<char> derived = derivedNames(reach);
  const std::vector<int> parts = linkedParts(cover, attributes);

  // Every group of the cover now lies within a component, so the join is
  // lossless exactly when a component holds a key. None holds the key found
  // then, as its closure would hold the schema. The key joins the others
  // before the engine takes them, as each addition rebuilds its tables.
  int witness = holdsKey(reach, derived, parts, &adding);
  if (witness < 0) {
    std::vector<int> key = keyOf(reach, derived, schemaOf(reach));
    witness = static_cast<int>(given + adding.size());
    const auto to = std::lower_bound(added.begin(), added.end(), key,
                                     [&](const Added& entry, const auto& k) {
                                       return adding[entry.at - given] < k;
                                     });
    added.insert(to, {witness, -1});
    adding.push_back(std::move(key));
  }
  addComponents(reach, std::move(adding));
  dropUnneeded(reach, cover, lost, added, witness, derived, parts);
  std::vector<std::vector<int>> result;
  result.reserve(added.size());
  const std::vector<std::vector<int>>& all = componentsOf(reach);
  for (const Added& entry : added) result.push_back(all[entry.at]);
  return result;
}

Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies) {
  const Source source = numberSource(decomposition, dependencies);
  Decomposition added;
  for (const std::vector<int>& component : repair(source)) {
    added.insert(added.end(), namesOf(source.index, component));
  }
  return added;
}

}  // namespace fdkeeper
