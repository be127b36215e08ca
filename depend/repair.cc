#include "depend/repair.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/cover.h"
#include "depend/dependency_table.h"
#include "depend/preserve.h"
#include "depend/set_ops.h"

namespace fdkeeper {

namespace {

// The dependencies and every component that may take part, in attribute
// numbers, so that the many tests of a repair share one index and one table.
struct Numbered {
  AttributeIndex index;
  DependencyTable table;
  ClosureScratch scratch;
  std::vector<char> derived;  // per attribute: on some right side
};

Numbered numbered(const DependencySet& dependencies,
                  const Decomposition& components) {
  Numbered n;
  n.index = indexAttributes(dependencies, components);
  n.table = tabulate(n.index, dependencies);
  n.derived.assign(n.index.names.size(), 0);
  for (int a : n.table.rights) n.derived[a] = 1;
  return n;
}

std::vector<int> numbers(const Numbered& n, const AttributeSet& names) {
  std::vector<int> result;
  appendNumbers(n.index, names, result);
  return result;
}

// Returns true when the closure of some component holds every name of the
// components. When the decomposition preserves the dependencies, that is
// exactly when its join is lossless: such a component's row of the chase
// becomes all a, and a row that becomes all a has a closure that holds the
// schema. A name on no right side is in every such component, so only those
// holding all of them are closed.
bool holdsKey(Numbered& n, const Decomposition& components) {
  AttributeSet schema;
  for (const AttributeSet& component : components) {
    schema.insert(component.begin(), component.end());
  }
  const std::vector<int> goal = numbers(n, schema);
  std::size_t underived = 0;
  for (int a : goal) underived += n.derived[a] ? 0 : 1;
  for (const AttributeSet& component : components) {
    if (component.size() < underived) continue;
    const std::vector<int> start = numbers(n, component);
    std::size_t held = 0;  // names of the component on no right side
    for (int a : start) held += n.derived[a] ? 0 : 1;
    if (held < underived) continue;
    computeClosure(n.table, n.scratch, start, &goal);
    bool whole = true;
    for (int a : goal) whole = whole && reached(n.scratch, a);
    if (whole) return true;
  }
  return false;
}

// The components of a drop test in attribute numbers, each attribute with
// the components that hold it; a dropped component stays in place, marked.
// An added component named by a group X -> Y holds exactly X and Y, so its
// closure of a part holding X is the whole component.
struct Components {
  std::vector<std::vector<int>> members;
  std::vector<std::vector<int>> holding;  // per attribute
  std::vector<char> added, dropped;
  std::vector<char> named;              // by a group
  std::vector<std::vector<int>> lefts;  // that group's left side
};

// A group of the cover that the given components lose, in attribute
// numbers, with the added components that hold all its names, each of which
// preserves it.
struct LostGroup {
  std::vector<int> left, right, names;
  std::vector<int> homes;
};

// Returns true when the components, all but skip and the dropped ones,
// preserve the group: its reach, grown by the part inside each component of
// the closure of its part inside that component, comes to hold its right
// side. A component is visited again only when a name it holds joins the
// reach.
bool reaches(Numbered& n, const Components& c, std::size_t skip,
             const LostGroup& group) {
  Bits reach(wordsFor(n.index.names.size()), 0);
  Bits wanted(reach.size(), 0);
  for (int a : group.right) setBit(wanted, a);
  std::size_t missing = group.right.size();
  std::vector<int> queue;
  std::vector<char> queued(c.members.size(), 0);
  const auto enqueue = [&](std::size_t i) {
    if (!queued[i] && i != skip && !c.dropped[i]) {
      queued[i] = 1;
      queue.push_back(static_cast<int>(i));
    }
  };
  const auto add = [&](int a) {
    if (hasBit(reach, a)) return;
    setBit(reach, a);
    if (hasBit(wanted, a)) --missing;
    for (int i : c.holding[a]) enqueue(static_cast<std::size_t>(i));
  };
  for (int a : group.left) add(a);
  // An empty part gives something only through an empty left side.
  if (!n.table.unconditional.empty()) {
    for (std::size_t i = 0; i < c.members.size(); ++i) enqueue(i);
  }
  std::vector<int> part;
  while (missing > 0 && !queue.empty()) {
    const auto i = static_cast<std::size_t>(queue.back());
    queue.pop_back();
    queued[i] = 0;
    const std::vector<int>& members = c.members[i];
    if (c.named[i] && std::all_of(c.lefts[i].begin(), c.lefts[i].end(),
                                  [&](int a) { return hasBit(reach, a); })) {
      for (int a : members) add(a);
      continue;
    }
    part.clear();
    for (int a : members) {
      if (hasBit(reach, a)) part.push_back(a);
    }
    if (part.empty() && n.table.unconditional.empty()) continue;
    computeClosure(n.table, n.scratch, part, &members);
    for (int a : members) {
      if (reached(n.scratch, a)) add(a);
    }
  }
  return missing == 0;
}

// Returns true when the components, all but skip and the dropped ones,
// preserve the lost group: some other component holds its names, or its
// reach comes to hold its right side.
bool keeps(Numbered& n, const Components& c, std::size_t skip,
           const LostGroup& group) {
  for (int home : group.homes) {
    if (static_cast<std::size_t>(home) != skip && !c.dropped[home]) {
      return true;
    }
  }
  return reaches(n, c, skip, group);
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

// Returns true when some component other than itself holds the component.
bool withinAnother(const Decomposition& components,
                   const AttributeSet& component) {
  for (const AttributeSet& other : components) {
    if (other != component && isSubSet(component, other)) return true;
  }
  return false;
}

Decomposition joined(const Decomposition& a, const Decomposition& b) {
  Decomposition all = a;
  all.insert(b.begin(), b.end());
  return all;
}

// Returns a key of schema: the schema, shrunk name by name in ascending order
// while the closure of what is left still holds the whole schema. What is left
// without a still holds it exactly when its closure reaches a, so each test
// stops there; a name on no right side is never reached and needs no test.
AttributeSet keyOf(Numbered& n, const AttributeSet& schema) {
  std::vector<int> key = numbers(n, schema);
  std::vector<int> goal(1);
  for (std::size_t i = 0; i < key.size();) {
    const int a = key[i];
    if (!n.derived[a]) {
      ++i;
      continue;
    }
    std::vector<int> fewer = key;
    fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
    goal[0] = a;
    computeClosure(n.table, n.scratch, fewer, &goal);
    if (reached(n.scratch, a)) {
      key = std::move(fewer);
    } else {
      ++i;
    }
  }
  return namesOf(n.index, key);
}

Components componentsOf(const Numbered& n, const Decomposition& all,
                        const std::map<AttributeSet, int>& added,
                        const std::vector<LostGroup>& lost) {
  Components c;
  c.holding.resize(n.index.names.size());
  for (const AttributeSet& component : all) {
    const auto i = static_cast<int>(c.members.size());
    c.members.push_back(numbers(n, component));
    for (int a : c.members.back()) c.holding[a].push_back(i);
    const auto it = added.find(component);
    const int group = it == added.end() ? -1 : it->second;
    c.added.push_back(it == added.end() ? 0 : 1);
    c.named.push_back(group >= 0 ? 1 : 0);
    c.lefts.push_back(group >= 0 ? lost[group].left : std::vector<int>{});
  }
  c.dropped.assign(c.members.size(), 0);
  return c;
}

// Returns the added components that hold every name of names.
std::vector<int> homesOf(const Components& c, const std::vector<int>& names) {
  std::vector<int> homes;
  if (names.empty()) return homes;
  const int rarest = *std::min_element(
      names.begin(), names.end(),
      [&](int x, int y) { return c.holding[x].size() < c.holding[y].size(); });
  for (int i : c.holding[rarest]) {
    const std::vector<int>& members = c.members[i];
    if (c.added[i] && std::includes(members.begin(), members.end(),
                                    names.begin(), names.end())) {
      homes.push_back(i);
    }
  }
  return homes;
}

}  // namespace

Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies) {
  if (preserve(decomposition, dependencies)) {
    Numbered given = numbered(dependencies, decomposition);
    if (holdsKey(given, decomposition)) return {};
  }
  // The cover implies what the dependencies imply, so it serves every test
  // below in their place, and it is smaller. The given components preserve
  // every group but the lost ones, and the more components, the more they
  // preserve.
  const DependencySet cover = minimalCover(dependencies);
  Numbered n = numbered(cover, decomposition);
  std::vector<LostGroup> lost;
  std::map<AttributeSet, int> candidates;  // the names of a group: the first
  for (const Loss& loss : lostDependencies(decomposition, cover, false)) {
    LostGroup group;
    group.left = numbers(n, loss.dependency.first);
    group.right = numbers(n, loss.dependency.second);
    const AttributeSet names =
        Union(loss.dependency.first, loss.dependency.second);
    group.names = numbers(n, names);
    candidates.emplace(names, static_cast<int>(lost.size()));
    lost.push_back(std::move(group));
  }
  std::map<AttributeSet, int> added;  // and the group naming it; -1: the key
  Decomposition all = decomposition;
  std::vector<std::vector<int>> naming(n.index.names.size());  // per name
  for (const auto& [component, group] : candidates) {
    for (int a : lost[group].names) naming[a].push_back(group);
  }
  for (const auto& [component, group] : candidates) {
    if (!withinAnother(naming, lost, group)) {
      added.emplace(component, group);
      all.insert(component);
    }
  }

  // Every group of the cover now lies within a component, so the join is
  // lossless exactly when a component holds a key.
  if (!holdsKey(n, all)) {
    AttributeSet schema;
    for (const AttributeSet& component : all) {
      schema.insert(component.begin(), component.end());
    }
    const AttributeSet key = keyOf(n, schema);
    if (!withinAnother(joined(all, {key}), key)) {
      added.emplace(key, -1);
      all.insert(key);
    }
  }

  // An added component goes when the rest still preserves the cover and
  // holds a key. Most are kept, and the group that named one, lost without
  // it, tells so at the cost of one reach; dropping one can let another go,
  // as the schema may shrink.
  Components components = componentsOf(n, all, added, lost);
  for (LostGroup& group : lost) group.homes = homesOf(components, group.names);
  std::map<AttributeSet, std::size_t> position;
  for (const AttributeSet& component : all) {
    position.emplace(component, position.size());
  }
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = added.begin(); it != added.end();) {
      const std::size_t at = position[it->first];
      if (it->second >= 0 && !keeps(n, components, at, lost[it->second])) {
        ++it;
        continue;
      }
      Decomposition fewer = all;
      fewer.erase(it->first);
      if (holdsKey(n, fewer) &&
          std::all_of(lost.begin(), lost.end(), [&](const LostGroup& group) {
            return keeps(n, components, at, group);
          })) {
        all = std::move(fewer);
        components.dropped[at] = 1;
        it = added.erase(it);
        dropped = true;
      } else {
        ++it;
      }
    }
  }
  Decomposition result;
  for (const auto& entry : added) result.insert(entry.first);
  return result;
}

}  // namespace fdkeeper
