#include "depend/repair.h"

#include <algorithm>
#include <iterator>
#include <limits>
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
  std::vector<int> underived;
  for (int a : goal) {
    if (!n.derived[a]) underived.push_back(a);
  }
  for (const AttributeSet& component : components) {
    const std::vector<int> start = numbers(n, component);
    bool candidate = true;
    for (int a : underived) {
      candidate =
          candidate && std::binary_search(start.begin(), start.end(), a);
    }
    if (!candidate) continue;
    computeClosure(n.table, n.scratch, start, &goal);
    bool whole = true;
    for (int a : goal) whole = whole && reached(n.scratch, a);
    if (whole) return true;
  }
  return false;
}

// Returns true when the components, all but skip, preserve left -> right:
// its reach, grown by the part inside each component of the closure of its
// part inside that component, comes to hold right.
bool reaches(Numbered& n, const std::vector<std::vector<int>>& components,
             std::size_t skip, const std::vector<int>& left,
             const std::vector<int>& right) {
  Bits reach(wordsFor(n.index.names.size()), 0);
  for (int a : left) setBit(reach, a);
  const auto done = [&] {
    for (int a : right) {
      if (!hasBit(reach, a)) return false;
    }
    return true;
  };
  // A component's part of the reach only grows, so its size tells whether
  // the component has anything new to give. An empty part gives nothing
  // unless some dependency has an empty left side.
  std::vector<std::size_t> seen(components.size(),
                                n.table.unconditional.empty()
                                    ? 0
                                    : std::numeric_limits<std::size_t>::max());
  std::vector<int> part;
  for (bool grew = true; grew && !done();) {
    grew = false;
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (i == skip) continue;
      part.clear();
      for (int a : components[i]) {
        if (hasBit(reach, a)) part.push_back(a);
      }
      if (part.size() == seen[i]) continue;
      seen[i] = part.size();
      computeClosure(n.table, n.scratch, part, &components[i]);
      for (int a : components[i]) {
        if (!hasBit(reach, a) && reached(n.scratch, a)) {
          setBit(reach, a);
          grew = true;
        }
      }
    }
  }
  return done();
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
// while the closure of what is left still holds the whole schema.
AttributeSet keyOf(Numbered& n, const AttributeSet& schema) {
  const std::vector<int> goal = numbers(n, schema);
  std::vector<int> key = goal;
  for (std::size_t i = 0; i < key.size();) {
    std::vector<int> fewer = key;
    fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
    computeClosure(n.table, n.scratch, fewer, &goal);
    bool whole = true;
    for (int a : goal) whole = whole && reached(n.scratch, a);
    if (whole) {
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
  std::vector<std::vector<int>> components;
  for (const AttributeSet& component : all) {
    components.push_back(numbers(n, component));
  }
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = added.begin(); it != added.end();) {
      const std::size_t at = static_cast<std::size_t>(
          std::distance(all.begin(), all.find(it->first)));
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
        components.erase(components.begin() + static_cast<std::ptrdiff_t>(at));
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
