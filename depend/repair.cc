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
struct Components {
  std::vector<std::vector<int>> members;
  std::vector<std::vector<int>> holding;  // per attribute
  std::vector<char> dropped;
};

Components componentsOf(const Numbered& n, const Decomposition& all) {
  Components c;
  c.holding.resize(n.index.names.size());
  for (const AttributeSet& component : all) {
    c.members.push_back(numbers(n, component));
    for (int a : c.members.back()) {
      c.holding[a].push_back(static_cast<int>(c.members.size()) - 1);
    }
  }
  c.dropped.assign(c.members.size(), 0);
  return c;
}

// Returns true when the components, all but skip and the dropped ones,
// preserve left -> right: its reach, grown by the part inside each component
// of the closure of its part inside that component, comes to hold right. A
// component is visited again only when a name it holds joins the reach.
bool reaches(Numbered& n, const Components& c, std::size_t skip,
             const std::vector<int>& left, const std::vector<int>& right) {
  Bits reach(wordsFor(n.index.names.size()), 0);
  std::size_t missing = right.size();
  Bits wanted(reach.size(), 0);
  for (int a : right) setBit(wanted, a);
  std::vector<int> queue;
  std::vector<char> queued(c.members.size(), 0);
  const auto add = [&](int a) {
    setBit(reach, a);
    if (hasBit(wanted, a)) --missing;
    for (int i : c.holding[a]) {
      if (!queued[i]) {
        queued[i] = 1;
        queue.push_back(i);
      }
    }
  };
  for (int a : left) {
    if (!hasBit(reach, a)) add(a);
  }
  // An empty part gives something only through an empty left side.
  if (!n.table.unconditional.empty()) {
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      if (!queued[i]) {
        queued[i] = 1;
        queue.push_back(static_cast<int>(i));
      }
    }
  }
  std::vector<int> part;
  while (missing > 0 && !queue.empty()) {
    const auto i = static_cast<std::size_t>(queue.back());
    queue.pop_back();
    queued[i] = 0;
    if (i == skip || c.dropped[i]) continue;
    part.clear();
    for (int a : c.members[i]) {
      if (hasBit(reach, a)) part.push_back(a);
    }
    computeClosure(n.table, n.scratch, part, &c.members[i]);
    for (int a : c.members[i]) {
      if (!hasBit(reach, a) && reached(n.scratch, a)) add(a);
    }
  }
  return missing == 0;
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

}  // namespace

Decomposition repair(const Decomposition& decomposition,
                     const DependencySet& dependencies) {
  if (preserve(decomposition, dependencies)) {
    Numbered given = numbered(dependencies, decomposition);
    if (holdsKey(given, decomposition)) return {};
  }
  // The cover implies what the dependencies imply, so it serves every test
  // below in their place, and it is smaller.
  const DependencySet cover = minimalCover(dependencies);
  std::map<AttributeSet, Dependency> candidates;  // the names of X -> Y, and it
  for (const Loss& loss : lostDependencies(decomposition, cover, false)) {
    candidates.emplace(Union(loss.dependency.first, loss.dependency.second),
                       loss.dependency);
  }
  std::map<AttributeSet, Dependency> added;
  Decomposition all = decomposition;
  for (const auto& [component, group] : candidates) {
    bool within = false;
    for (const auto& other : candidates) {
      within = within ||
               (other.first != component && isSubSet(component, other.first));
    }
    if (!within) {
      added.emplace(component, group);
      all.insert(component);
    }
  }

  // Every group of the cover now lies within a component, so the join is
  // lossless exactly when a component holds a key.
  Numbered n = numbered(cover, all);
  if (!holdsKey(n, all)) {
    AttributeSet schema;
    for (const AttributeSet& component : all) {
      schema.insert(component.begin(), component.end());
    }
    const AttributeSet key = keyOf(n, schema);
    if (!withinAnother(joined(all, {key}), key)) {
      added.emplace(key, Dependency{});
      all.insert(key);
    }
  }

  // An added component goes when the rest still preserves the cover and
  // holds a key. Most are kept, and the group that brought one in, lost
  // without it, tells so at the cost of one reach; dropping one can let
  // another go, as the schema may shrink.
  Components components = componentsOf(n, all);
  std::map<AttributeSet, std::size_t> position;
  for (const AttributeSet& component : all) {
    position.emplace(component, position.size());
  }
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = added.begin(); it != added.end();) {
      const std::size_t at = position[it->first];
      const Dependency& group = it->second;
      if (!group.second.empty() &&
          !reaches(n, components, at, numbers(n, group.first),
                   numbers(n, group.second))) {
        ++it;
        continue;
      }
      Decomposition fewer = all;
      fewer.erase(it->first);
      if (preserve(fewer, cover) && holdsKey(n, fewer)) {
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
