#include "depend/repair.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/cover.h"
#include "depend/dependency_table.h"
#include "depend/preserve.h"
#include "depend/reach.h"
#include "depend/set_ops.h"

namespace fdkeeper {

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

// Returns a present component whose closure holds every name of the schema,
// or -1 when there is none. When they preserve the dependencies,
// that is exactly when their join is lossless: such a component's row of the
// chase becomes all a, and a row that becomes all a has a closure that holds
// the schema. A name on no right side is in every such component, and without
// empty left sides such a component has a name in every linked part of the
// schema (parts, from linkedParts), so only those holding all of them are
// closed.
int holdsKey(Reach& reach, const std::vector<char>& derived,
             const std::vector<int>& parts) {
  const std::vector<int> goal = schemaOf(reach);
  const std::vector<std::vector<int>>& components = componentsOf(reach);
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
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::vector<int>& start = components[i];
    if (!isPresent(reach, static_cast<int>(i)) || start.size() < underived ||
        start.size() < partsNeeded) {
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

// A group of the cover that the given components lose: its position in the
// cover and its names.
struct LostGroup {
  int dependency;
  std::vector<int> names;
};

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
  std::vector<int> key, fewer, goal(1);
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const int a = schema[i];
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

Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies) {
  // The cover's names are among the dependencies', so one index serves both.
  AttributeIndex index = indexAttributes(dependencies, decomposition);
  std::vector<std::vector<int>> components;
  for (const AttributeSet& component : decomposition) {
    components.emplace_back();
    appendNumbers(index, component, components.back());
  }
  const bool preserved = preserve(decomposition, dependencies);
  if (preserved) {
    Reach given = makeReach(index, dependencies, components);
    if (holdsKey(given, derivedNames(given),
                 linkedParts(tableOf(given), indexOf(given).names.size())) >=
        0) {
      return {};
    }
  }
  // The cover implies what the dependencies imply, so it serves every test
  // below in their place, and it is smaller: it loses nothing exactly when
  // they are preserved. The given components preserve every group but the
  // lost ones, and the more components, the more they preserve.
  const DependencySet cover = minimalCover(dependencies);
  Reach reach = makeReach(index, cover, std::move(components));
  std::vector<LostGroup> lost;
  std::map<AttributeSet, int> candidates;  // the names of a group: the first
  if (!preserved) {
    int d = 0;
    for (const Dependency& dependency : cover) {
      if (!reaches(reach, d)) {
        const AttributeSet names = Union(dependency.first, dependency.second);
        LostGroup group{d, {}};
        appendNumbers(index, names, group.names);
        candidates.emplace(names, static_cast<int>(lost.size()));
        lost.push_back(std::move(group));
      }
      ++d;
    }
  }
  std::vector<std::vector<int>> naming(index.names.size());  // per name
  for (const auto& [component, group] : candidates) {
    for (int a : lost[group].names) naming[a].push_back(group);
  }
  // The added components, each with where it is and the group naming it.
  std::map<AttributeSet, std::pair<int, int>> added;
  std::vector<std::vector<int>> adding;
  for (const auto& [component, group] : candidates) {
    if (withinAnother(naming, lost, group)) continue;
    const auto at =
        static_cast<int>(componentsOf(reach).size() + adding.size());
    adding.push_back(lost[group].names);
    added.emplace(component, std::make_pair(at, group));
  }
  addComponents(reach, std::move(adding));
  const std::vector<char> derived = derivedNames(reach);
  const std::vector<int> parts =
      linkedParts(tableOf(reach), indexOf(reach).names.size());

  // Every group of the cover now lies within a component, so the join is
  // lossless exactly when a component holds a key. None holds the key found
  // then, as its closure would hold the schema.
  int witness = holdsKey(reach, derived, parts);
  if (witness < 0) {
    std::vector<int> key = keyOf(reach, derived, schemaOf(reach));
    const AttributeSet names = namesOf(indexOf(reach), key);
    witness = static_cast<int>(componentsOf(reach).size());
    addComponents(reach, {std::move(key)});
    added.emplace(names, std::make_pair(witness, -1));
  }

  // An added component goes when the rest still preserves the cover and
  // holds a key. Most are kept, and the group that named one, lost without
  // it, tells so at the cost of one reach; dropping one can let another go.
  // A group with a present home other than the one tested is preserved by
  // it, so only the groups whose homes are all gone, and those whose last
  // home is the one tested, need a reach. The witness, a component whose
  // closure holds the schema, still does after any drop but its own.
  std::vector<int> homes(lost.size(), 0), homeless;
  std::vector<std::vector<int>> homeTo(componentsOf(reach).size());
  for (std::size_t g = 0; g < lost.size(); ++g) {
    const std::vector<int>& names = lost[g].names;
    const auto [from, to] = holdersOf(reach, names.front());
    for (const int* c = from; c != to; ++c) {
      const std::vector<int>& members = componentsOf(reach)[*c];
      if (std::includes(members.begin(), members.end(), names.begin(),
                        names.end())) {
        ++homes[g];
        homeTo[*c].push_back(static_cast<int>(g));
      }
    }
    if (homes[g] == 0) homeless.push_back(static_cast<int>(g));
  }
  const auto keeps = [&](int group) {
    return reaches(reach, lost[group].dependency);
  };
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = added.begin(); it != added.end();) {
      const auto [at, group] = it->second;
      setPresent(reach, at, false);
      std::vector<int> orphans = homeless;
      for (int g : homeTo[at]) {
        if (homes[g] == 1) orphans.push_back(g);
      }
      int keyed = witness;
      if (at == witness) keyed = holdsKey(reach, derived, parts);
      if ((group < 0 || keeps(group)) && keyed >= 0 &&
          std::all_of(orphans.begin(), orphans.end(), keeps)) {
        witness = keyed;
        for (int g : homeTo[at]) {
          if (--homes[g] == 0) homeless.push_back(g);
        }
        it = added.erase(it);
        dropped = true;
      } else {
        setPresent(reach, at, true);
        ++it;
      }
    }
  }
  Decomposition result;
  for (const auto& entry : added) result.insert(entry.first);
  return result;
}

}  // namespace fdkeeper
