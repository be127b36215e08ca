#include "depend/small_parts.h"

#include <algorithm>

namespace fdkeeper {

// Why a part decides alone: a component lies within one part, and the
// closure of names of one part applies only dependencies whose left side
// lies there (none has an empty left side that gives a name), whose names
// all lie there too. So the part inside a component R of the closure of the
// reach's part inside R, and the reach itself, stay within the part of the
// start.
//
// The bounds: finding the parts links every name of the dependencies and of
// the components once, through a union-find with path halving, and sorts
// names, dependencies and components by part by counting: O(s). A part p of
// n <= 64 names, k components and f dependencies, k and f at most 32 * n, has
// size s_p. A closure within p checks each dependency once for each name of
// its left side: O(s_p). A reach visits a component only when the reach's
// part inside it has grown since its last visit, at most n times each, and
// scans the k components once for each name joining the reach: O(n * k *
// s_p), a constant times s_p, as n and k are bounded. Loading a part builds
// its masks and lists in O(s_p). So a dependency costs O(s_p) besides the
// reaches of single names, each made once in the engine's life at the same
// cost. Memory: a few words per name, dependency and component, O(s).

namespace {

constexpr std::size_t kMostNames = 64;
constexpr std::size_t kMostPerName = 32;

// Returns the first name of dependency d, or -1 when it has none.
int firstName(const DependencyTable& t, int d) {
  if (t.leftBegin[d] < t.leftBegin[d + 1]) return t.lefts[t.leftBegin[d]];
  if (t.rightBegin[d] < t.rightBegin[d + 1]) return t.rights[t.rightBegin[d]];
  return -1;
}

template <typename Visit>
void forEachBitOf(std::uint64_t bits, Visit visit) {
  for (; bits != 0; bits &= bits - 1) visit(__builtin_ctzll(bits));
}

std::uint64_t maskOf(const SmallParts& parts, const int* first,
                     const int* last) {
  std::uint64_t mask = 0;
  for (const int* a = first; a != last; ++a) {
    mask |= std::uint64_t{1} << parts.bitOf[*a];
  }
  return mask;
}

// Makes the masks and lists of part p the working ones.
void load(SmallParts& parts, const DependencyTable& t, int p) {
  if (parts.loaded == p) return;
  parts.loaded = p;
  const int first = parts.dependencyBegin[p];
  const int last = parts.dependencyBegin[p + 1];
  const auto count = static_cast<std::size_t>(last - first);
  parts.lefts.resize(count);
  parts.rights.resize(count);
  parts.userBegin.assign(kMostNames + 1, 0);
  for (int i = first; i < last; ++i) {
    const int d = parts.dependencies[i];
    const std::size_t at = static_cast<std::size_t>(i - first);
    parts.lefts[at] = maskOf(parts, t.lefts.data() + t.leftBegin[d],
                             t.lefts.data() + t.leftBegin[d + 1]);
    parts.rights[at] = maskOf(parts, t.rights.data() + t.rightBegin[d],
                              t.rights.data() + t.rightBegin[d + 1]);
    forEachBitOf(parts.lefts[at], [&](int a) { ++parts.userBegin[a + 1]; });
  }
  for (std::size_t a = 0; a < kMostNames; ++a) {
    parts.userBegin[a + 1] += parts.userBegin[a];
  }
  parts.users.resize(static_cast<std::size_t>(parts.userBegin[kMostNames]));
  std::vector<int> next(parts.userBegin.begin(), parts.userBegin.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    forEachBitOf(parts.lefts[i], [&](int a) {
      parts.users[static_cast<std::size_t>(next[a]++)] = static_cast<int>(i);
    });
  }
  parts.seen.resize(static_cast<std::size_t>(parts.componentBegin[p + 1] -
                                             parts.componentBegin[p]));
}

// Returns the closure of start within the loaded part, stopping once it
// holds every bit of enough (when enough is not 0). A dependency is checked
// as each name of its left side arrives, and applies at the last. With
// ones, the closures of single names at hand (0 where not made), each name
// that arrives brings its own closure at once.
std::uint64_t closeMask(const SmallParts& parts, std::uint64_t start,
                        std::uint64_t enough,
                        const std::uint64_t* ones = nullptr) {
  std::uint64_t closed = start, todo = start;
  while (todo != 0) {
    const int a = __builtin_ctzll(todo);
    todo &= todo - 1;
    for (int i = parts.userBegin[a]; i < parts.userBegin[a + 1]; ++i) {
      const auto at = static_cast<std::size_t>(parts.users[i]);
      if ((parts.lefts[at] & ~closed) != 0) continue;
      std::uint64_t added = parts.rights[at] & ~closed;
      if (ones != nullptr) {
        forEachBitOf(added, [&](int b) { added |= ones[b]; });
        added &= ~closed;
      }
      closed |= added;
      todo |= added;
    }
    if (enough != 0 && (closed & enough) == enough) break;
  }
  return closed;
}

// Returns the bits of the n names of a part.
std::uint64_t wholeOf(int n) {
  return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Returns the closure of name a alone in the loaded part p, made on first
// need from the closures made before (copies-4096: 1.0e8 instructions for
// the closures of single names alone, 2.6e7 with those before and a stop
// at the whole part).
std::uint64_t closureOfOne(SmallParts& parts, int p, int a) {
  const int base = parts.nameBegin[p];
  std::uint64_t& closure = parts.closureOfOne[base + a];
  if (closure == 0) {
    closure = closeMask(parts, std::uint64_t{1} << a,
                        wholeOf(parts.nameBegin[p + 1] - base),
                        parts.closureOfOne.data() + base);
  }
  return closure;
}

// Grows reach, which holds the reach of each of its names whose reach of
// one is made, through the components of the loaded part p, until it holds
// every bit of goal (when goal is not 0) or settles; sets final when it
// settled.
std::uint64_t grow(SmallParts& parts, int p, std::uint64_t reach,
                   std::uint64_t goal, bool& final) {
  const int base = parts.nameBegin[p];
  const int firstComponent = parts.componentBegin[p];
  const std::size_t components = parts.seen.size();
  std::fill(parts.seen.begin(), parts.seen.end(), 0);
  final = false;
  if (goal != 0 && (reach & goal) == goal) return reach;
  // A reach of every name of the part can grow no more (copies-4096, where
  // every reach comes there: 1.5e8 instructions without this stop).
  const std::uint64_t whole = wholeOf(parts.nameBegin[p + 1] - base);
  for (bool grown = reach != whole; grown;) {
    grown = false;
    for (std::size_t j = 0; j < components; ++j) {
      const std::uint64_t members = parts.componentMasks[firstComponent + j];
      const std::uint64_t part = reach & members;
      if (part == 0 || part == members || part == parts.seen[j]) continue;
      parts.seen[j] = part;
      // The closures of the part's names alone lie within the part's own:
      // when they cover the component, no closure runs (copies-4096, whose
      // every name alone closes to its whole copy).
      std::uint64_t lower = 0;
      forEachBitOf(part, [&](int a) { lower |= closureOfOne(parts, p, a); });
      const std::uint64_t given =
          (lower & members) == members
              ? members
              : closeMask(parts, part, members) & members;
      std::uint64_t added = given & ~reach;
      if (added == 0) continue;
      reach |= added;
      // A name's reach of one lies within every reach that holds it.
      forEachBitOf(added, [&](int a) { reach |= parts.reachOfOne[base + a]; });
      if (goal != 0 && (reach & goal) == goal) return reach;
      if (reach == whole) break;
      grown = true;
    }
  }
  final = true;
  return reach;
}

// Returns the union of the reaches of the names of start alone, made on
// first need, in the loaded part p.
std::uint64_t reachesOfOnes(SmallParts& parts, int p, std::uint64_t start) {
  const int base = parts.nameBegin[p];
  std::uint64_t all = 0;
  forEachBitOf(start, [&](int a) {
    std::uint64_t& one = parts.reachOfOne[base + a];
    if (one == 0) {
      bool final = false;
      one = grow(parts, p, std::uint64_t{1} << a, 0, final);
    }
    all |= one;
  });
  return all;
}

std::vector<int> namesOfMask(const SmallParts& parts, int p,
                             std::uint64_t mask) {
  std::vector<int> names;
  forEachBitOf(mask, [&](int a) {
    names.push_back(parts.names[parts.nameBegin[p] + a]);
  });
  return names;
}

}  // namespace

void makeSmallParts(SmallParts& parts, std::size_t names,
                    const DependencyTable& t,
                    const std::vector<int>& componentBegin,
                    const std::vector<int>& componentNames) {
  parts = SmallParts{};
  for (int d : t.unconditional) {
    if (t.rightBegin[d] < t.rightBegin[d + 1]) return;
  }
  std::vector<int> parent =
      linkedParts(t, names, componentBegin, componentNames);
  const int count = static_cast<int>(t.leftBegin.size()) - 1;
  const std::size_t componentTotal = componentBegin.size() - 1;
  const auto firstMember = [&](std::size_t c) {
    return componentBegin[c] == componentBegin[c + 1]
               ? -1
               : componentNames[componentBegin[c]];
  };
  // Sizes by root, then the small parts numbered in the order of their
  // first names.
  std::vector<int> size(names, 0), dependencies(names, 0),
      componentsOf(names, 0), partOfRoot(names, -1);
  for (std::size_t a = 0; a < names; ++a) ++size[parent[a]];
  std::vector<int> partOfDependency(static_cast<std::size_t>(count), -1);
  for (int d = 0; d < count; ++d) {
    const int first = firstName(t, d);
    if (first >= 0) ++dependencies[parent[first]];
  }
  for (std::size_t c = 0; c < componentTotal; ++c) {
    const int first = firstMember(c);
    if (first >= 0) ++componentsOf[parent[first]];
  }
  int small = 0;
  for (std::size_t a = 0; a < names; ++a) {
    if (parent[a] != static_cast<int>(a)) continue;
    const auto n = static_cast<std::size_t>(size[a]);
    const bool fits =
        n <= kMostNames &&
        static_cast<std::size_t>(dependencies[a]) <= kMostPerName * n &&
        static_cast<std::size_t>(componentsOf[a]) <= kMostPerName * n;
    partOfRoot[a] = fits ? small++ : -1;
  }
  if (small == 0) return;
  parts.usable = true;
  parts.partOf.assign(names, -1);
  parts.bitOf.assign(names, 0);
  for (std::size_t a = 0; a < names; ++a) {
    parts.partOf[a] = partOfRoot[parent[a]];
  }
  parent = {};
  size = {};
  dependencies = {};
  componentsOf = {};
  partOfRoot = {};
  indexByOneKey(static_cast<std::size_t>(small), parts.partOf, parts.nameBegin,
                parts.names);
  for (int p = 0; p < small; ++p) {
    for (int i = parts.nameBegin[p]; i < parts.nameBegin[p + 1]; ++i) {
      parts.bitOf[parts.names[i]] =
          static_cast<unsigned char>(i - parts.nameBegin[p]);
    }
  }
  for (int d = 0; d < count; ++d) {
    const int first = firstName(t, d);
    if (first >= 0) partOfDependency[d] = parts.partOf[first];
  }
  indexByOneKey(static_cast<std::size_t>(small), partOfDependency,
                parts.dependencyBegin, parts.dependencies);
  std::vector<int> partOfComponent(componentTotal, -1), byPart;
  for (std::size_t c = 0; c < componentTotal; ++c) {
    const int first = firstMember(c);
    if (first >= 0) partOfComponent[c] = parts.partOf[first];
  }
  indexByOneKey(static_cast<std::size_t>(small), partOfComponent,
                parts.componentBegin, byPart);
  parts.componentMasks.resize(byPart.size());
  for (std::size_t i = 0; i < byPart.size(); ++i) {
    std::uint64_t mask = 0;
    const auto c = static_cast<std::size_t>(byPart[i]);
    for (int j = componentBegin[c]; j < componentBegin[c + 1]; ++j) {
      mask |= std::uint64_t{1} << parts.bitOf[componentNames[j]];
    }
    parts.componentMasks[i] = mask;
  }
  parts.preserved.assign(static_cast<std::size_t>(count), 0);
  parts.closureOfOne.assign(parts.names.size(), 0);
  parts.reachOfOne.assign(parts.names.size(), 0);
}

bool partReaches(SmallParts& parts, const DependencyTable& t, int d) {
  if (parts.preserved[d]) return true;
  const int p = smallPartOfDependency(parts, t, d);
  load(parts, t, p);
  const std::uint64_t start = maskOf(parts, t.lefts.data() + t.leftBegin[d],
                                     t.lefts.data() + t.leftBegin[d + 1]);
  const std::uint64_t goal = maskOf(parts, t.rights.data() + t.rightBegin[d],
                                    t.rights.data() + t.rightBegin[d + 1]);
  if (parts.part != p || parts.start != start) {
    parts.part = p;
    parts.start = start;
    parts.reach = reachesOfOnes(parts, p, start);
    // The reach of one name is its reach of one, settled.
    parts.final = (start & (start - 1)) == 0;
  }
  if ((parts.reach & goal) != goal && !parts.final) {
    parts.reach = grow(parts, p, parts.reach, goal, parts.final);
  }
  parts.preserved[d] = (parts.reach & goal) == goal ? 1 : 0;
  return parts.preserved[d] != 0;
}

std::vector<int> partCurrentReach(SmallParts& parts, const DependencyTable& t) {
  if (!parts.final) {
    load(parts, t, parts.part);
    parts.reach = grow(parts, parts.part, parts.reach, 0, parts.final);
  }
  return namesOfMask(parts, parts.part, parts.reach);
}

int smallPartOfNames(const SmallParts& parts, const std::vector<int>& start) {
  if (start.empty()) return -1;
  const int p = parts.partOf[start.front()];
  for (int a : start) {
    if (parts.partOf[a] != p) return -1;
  }
  return p;
}

std::vector<int> partReachFrom(SmallParts& parts, const DependencyTable& t,
                               int p, const std::vector<int>& start) {
  load(parts, t, p);
  const std::uint64_t from = reachesOfOnes(
      parts, p, maskOf(parts, start.data(), start.data() + start.size()));
  bool final = false;
  return namesOfMask(parts, p, grow(parts, p, from, 0, final));
}

bool partReachesFrom(SmallParts& parts, const DependencyTable& t, int p,
                     const std::vector<int>& start,
                     const std::vector<int>& goal) {
  for (int a : goal) {
    if (parts.partOf[a] != p) return false;
  }
  const std::uint64_t wanted =
      maskOf(parts, goal.data(), goal.data() + goal.size());
  if (wanted == 0) return true;
  load(parts, t, p);
  const std::uint64_t from = reachesOfOnes(
      parts, p, maskOf(parts, start.data(), start.data() + start.size()));
  bool final = false;
  return (grow(parts, p, from, wanted, final) & wanted) == wanted;
}

}  // namespace fdkeeper
