#include "depend/repair.h"

#include <algorithm>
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

// The dependencies in attribute numbers, over an index of every name that
// may take part, so that the many tests of a repair share one table.
struct Numbered {
  const AttributeIndex& index;
  DependencyTable table;
  ClosureScratch scratch;
  std::vector<char> derived;  // per attribute: on some right side
  // Per dependency of the table, its right side, and per attribute the
  // dependencies whose right side holds it.
  std::vector<int> makerBegin, makers;
};

Numbered numbered(const AttributeIndex& index,
                  const DependencySet& dependencies) {
  Numbered n{index, tabulate(index, dependencies), {}, {}, {}, {}};
  const std::size_t attributes = n.index.names.size();
  n.derived.assign(attributes, 0);
  n.makerBegin.assign(attributes + 1, 0);
  for (int a : n.table.rights) {
    n.derived[a] = 1;
    ++n.makerBegin[a + 1];
  }
  for (std::size_t a = 0; a < attributes; ++a) {
    n.makerBegin[a + 1] += n.makerBegin[a];
  }
  n.makers.resize(n.table.rights.size());
  std::vector<int> next(n.makerBegin.begin(), n.makerBegin.end() - 1);
  const int count = static_cast<int>(n.table.rightBegin.size()) - 1;
  for (int d = 0; d < count; ++d) {
    for (int i = n.table.rightBegin[d]; i < n.table.rightBegin[d + 1]; ++i) {
      n.makers[next[n.table.rights[i]]++] = d;
    }
  }
  return n;
}

std::vector<int> numbers(const Numbered& n, const AttributeSet& names) {
  std::vector<int> result;
  appendNumbers(n.index, names, result);
  return result;
}

// A group of the cover that the given components lose, in attribute
// numbers, with the added components that hold all its names, each of which
// preserves it.
struct LostGroup {
  std::vector<int> left, right, names;
  std::vector<int> homes;
};

// The components in attribute numbers, each attribute with the components
// that hold it. A dropped component stays in place, marked. An added
// component named by a lost group X -> Y holds exactly X and Y, so its
// closure of a part holding X is the whole component.
struct Components {
  std::vector<std::vector<int>> members;
  std::vector<std::vector<int>> holding;  // per attribute
  std::vector<char> added, dropped;
  std::vector<int> namedBy;  // the lost group naming it, or -1
};

// Returns the position of the component, appended.
std::size_t append(Components& c, std::vector<int> members, bool added,
                   int namedBy) {
  const std::size_t i = c.members.size();
  for (int a : members) c.holding[a].push_back(static_cast<int>(i));
  c.members.push_back(std::move(members));
  c.added.push_back(added ? 1 : 0);
  c.dropped.push_back(0);
  c.namedBy.push_back(namedBy);
  return i;
}

Components given(const Numbered& n, const Decomposition& decomposition) {
  Components c;
  c.holding.resize(n.index.names.size());
  for (const AttributeSet& component : decomposition) {
    append(c, numbers(n, component), false, -1);
  }
  return c;
}

bool present(const Components& c, std::size_t i, std::size_t skip) {
  return i != skip && !c.dropped[i];
}

// Returns every name of the source: the schema, whatever the components.
std::vector<int> schemaOf(const Numbered& n) {
  std::vector<int> schema(n.index.names.size());
  for (std::size_t a = 0; a < schema.size(); ++a) {
    schema[a] = static_cast<int>(a);
  }
  return schema;
}

// Returns true when the closure of some component, all but skip and the
// dropped ones, holds every name of the schema. When they preserve the
// dependencies, that is exactly when their join is lossless: such a
// component's row of the chase becomes all a, and a row that becomes all a
// has a closure that holds the schema. A name on no right side is in every
// such component, so only those holding all of them are closed.
bool holdsKey(Numbered& n, const Components& c, std::size_t skip) {
  const std::vector<int> goal = schemaOf(n);
  std::size_t underived = 0;
  for (int a : goal) underived += n.derived[a] ? 0 : 1;
  for (std::size_t i = 0; i < c.members.size(); ++i) {
    const std::vector<int>& start = c.members[i];
    if (!present(c, i, skip) || start.size() < underived) continue;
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

// Returns true when the components, all but skip and the dropped ones,
// preserve the group: its reach, grown by the part inside each component of
// the closure of its part inside that component, comes to hold its right
// side. A component is visited again only when a name it holds joins the
// reach.
bool reaches(Numbered& n, const Components& c,
             const std::vector<LostGroup>& lost, std::size_t skip,
             const LostGroup& group) {
  Bits reach(wordsFor(n.index.names.size()), 0);
  Bits wanted(reach.size(), 0);
  for (int a : group.right) setBit(wanted, a);
  std::size_t missing = group.right.size();
  std::vector<int> queue;
  std::vector<char> queued(c.members.size(), 0);
  const auto enqueue = [&](std::size_t i) {
    if (!queued[i] && present(c, i, skip)) {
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
    const int named = c.namedBy[i];
    if (named >= 0 &&
        std::all_of(lost[named].left.begin(), lost[named].left.end(),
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
bool keeps(Numbered& n, const Components& c, const std::vector<LostGroup>& lost,
           std::size_t skip, const LostGroup& group) {
  for (int home : group.homes) {
    if (present(c, static_cast<std::size_t>(home), skip)) return true;
  }
  return reaches(n, c, lost, skip, group);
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
std::vector<int> keyOf(Numbered& n, std::vector<int> schema) {
  std::vector<char> in(n.index.names.size(), 0);
  for (int a : schema) in[a] = 1;
  const DependencyTable& t = n.table;
  const auto madeInside = [&](int a) {
    for (int i = n.makerBegin[a]; i < n.makerBegin[a + 1]; ++i) {
      const int d = n.makers[i];
      if (std::all_of(t.lefts.begin() + t.leftBegin[d],
                      t.lefts.begin() + t.leftBegin[d + 1],
                      [&](int b) { return in[b] != 0; })) {
        return true;
      }
    }
    return false;
  };
  std::vector<int> key, fewer, goal(1);
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const int a = schema[i];
    bool follows = false;
    if (n.derived[a]) {
      in[a] = 0;
      follows = madeInside(a);
      if (!follows) {
        fewer.assign(key.begin(), key.end());
        fewer.insert(fewer.end(),
                     schema.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     schema.end());
        goal[0] = a;
        computeClosure(n.table, n.scratch, fewer, &goal);
        follows = reached(n.scratch, a);
      }
    }
    if (follows) continue;
    in[a] = 1;
    key.push_back(a);
  }
  return key;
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
  // The cover's names are among the dependencies', so one index serves both.
  const AttributeIndex index = indexAttributes(dependencies, decomposition);
  const bool preserved = preserve(decomposition, dependencies);
  if (preserved) {
    Numbered n = numbered(index, dependencies);
    if (holdsKey(n, given(n, decomposition), static_cast<std::size_t>(-1))) {
      return {};
    }
  }
  // The cover implies what the dependencies imply, so it serves every test
  // below in their place, and it is smaller: it loses nothing exactly when
  // they are preserved. The given components preserve every group but the
  // lost ones, and the more components, the more they preserve.
  const DependencySet cover = minimalCover(dependencies);
  Numbered n = numbered(index, cover);
  std::vector<LostGroup> lost;
  std::map<AttributeSet, int> candidates;  // the names of a group: the first
  if (!preserved) {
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
  }
  Components components = given(n, decomposition);
  std::map<AttributeSet, std::size_t> added;  // and where it is
  std::vector<std::vector<int>> naming(n.index.names.size());  // per name
  for (const auto& [component, group] : candidates) {
    for (int a : lost[group].names) naming[a].push_back(group);
  }
  for (const auto& [component, group] : candidates) {
    if (withinAnother(naming, lost, group)) continue;
    added.emplace(component,
                  append(components, lost[group].names, true, group));
  }

  // Every group of the cover now lies within a component, so the join is
  // lossless exactly when a component holds a key. None holds the key found
  // then, as its closure would hold the schema.
  const auto none = static_cast<std::size_t>(-1);
  if (!holdsKey(n, components, none)) {
    std::vector<int> key = keyOf(n, schemaOf(n));
    const AttributeSet names = namesOf(n.index, key);
    added.emplace(names, append(components, std::move(key), true, -1));
  }

  // An added component goes when the rest still preserves the cover and
  // holds a key. Most are kept, and the group that named one, lost without
  // it, tells so at the cost of one reach.
  for (LostGroup& group : lost) group.homes = homesOf(components, group.names);
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = added.begin(); it != added.end();) {
      const std::size_t at = it->second;
      const int group = components.namedBy[at];
      if (group >= 0 && !keeps(n, components, lost, at, lost[group])) {
        ++it;
        continue;
      }
      if (holdsKey(n, components, at) &&
          std::all_of(lost.begin(), lost.end(), [&](const LostGroup& group) {
            return keeps(n, components, lost, at, group);
          })) {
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
