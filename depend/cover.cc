#include "depend/cover.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

// The bound. A dependency of ||F|| names splits into at most ||F|| singles.
// Each left side is shrunk with at most one closure per name, O(||F||) each;
// each single is then tested once for redundancy: a look at the other
// singles of its right name, at most ||F|| of them, and at most one closure.
// The closures of single names are at most one per name, n <= ||F||. So
// O(||F||^2) time. Memory: the singles and their tables, O(||F||); the bits
// of the single closures, min(n, 4096)^2 / 8 bytes; past 4,096 names the kept
// small closures, at most kKeptClosure names each.

namespace {

// X -> A in attribute numbers, X ascending.
using Single = std::pair<std::vector<int>, int>;

// Up to this many names, closures of single names are kept (a bit per pair
// of names, 2 MB at most).
constexpr std::size_t kMemoAttributes = 4096;

// Closures of single names that fail to reach a wanted name are kept, when
// there are too many names for bits, up to this size: a name on every left
// side, whose closure alone costs a pass over them all, has a small one
// (--repair on ladder-5000: 90 ms, 130 ms without).
constexpr std::size_t kKeptClosure = 64;

// Closures under the whole input, of the empty set and of single names, kept
// as bit vectors once computed: most left-side tests need no other.
struct SmallClosures {
  const DependencyTable& table;
  ClosureScratch& scratch;
  std::size_t attributes;
  std::vector<Bits> single;  // by shared part, empty until computed
  std::vector<int> part;     // per name: its shared part
  Bits empty;
  // Past kMemoAttributes: per name, the whole closure, ascending, once a
  // closure ran to its end and was small; wide[a] once it was not.
  std::vector<std::vector<int>> small;
  std::vector<char> wide;
};

// Returns for each name below attributes the number of its strongly
// connected part in the graph of the dependencies with one name on the
// left, from that name to each on the right: names of one part reach each
// other, so they share one closure (--repair on dense-5000, whose 1,000
// names mostly form one part: 0.22 s, 0.39 s without). Tarjan's algorithm,
// iterative.
std::vector<int> sharedClosures(const DependencyTable& t,
                                std::size_t attributes) {
  std::vector<int> begin(attributes + 1, 0), next;
  for (std::size_t a = 0; a < attributes; ++a) {
    for (int i = t.userBegin[a]; i < t.userBegin[a + 1]; ++i) {
      const int d = t.users[i];
      if (t.leftBegin[d + 1] - t.leftBegin[d] != 1) continue;
      next.insert(next.end(), t.rights.begin() + t.rightBegin[d],
                  t.rights.begin() + t.rightBegin[d + 1]);
    }
    begin[a + 1] = static_cast<int>(next.size());
  }
  std::vector<int> order(attributes, -1), low(attributes, 0);
  std::vector<int> part(attributes, -1), stack;
  std::vector<std::pair<int, int>> calls;  // (name, next edge)
  int visited = 0, parts = 0;
  for (std::size_t root = 0; root < attributes; ++root) {
    if (order[root] >= 0) continue;
    calls.emplace_back(static_cast<int>(root), begin[root]);
    order[root] = low[root] = visited++;
    stack.push_back(static_cast<int>(root));
    while (!calls.empty()) {
      auto& [a, edge] = calls.back();
      if (edge < begin[a + 1]) {
        const int b = next[edge++];
        if (order[b] < 0) {
          order[b] = low[b] = visited++;
          stack.push_back(b);
          calls.emplace_back(b, begin[b]);
        } else if (part[b] < 0) {
          low[a] = std::min(low[a], order[b]);
        }
        continue;
      }
      const int done = a;
      calls.pop_back();
      if (!calls.empty()) {
        low[calls.back().first] = std::min(low[calls.back().first], low[done]);
      }
      if (low[done] != order[done]) continue;
      int b = -1;
      do {
        b = stack.back();
        stack.pop_back();
        part[b] = parts;
      } while (b != done);
      ++parts;
    }
  }
  return part;
}

const Bits& closureOf(SmallClosures& c, int a) {
  Bits& bits = c.single[c.part[a]];
  if (bits.empty()) {
    computeClosure(c.table, c.scratch, {a}, nullptr);
    bits.assign(wordsFor(c.attributes), 0);
    for (int r : c.scratch.reached) setBit(bits, r);
  }
  return bits;
}

// Returns true when right follows from left under the whole input.
bool follows(SmallClosures& c, const std::vector<int>& left, int right) {
  if (left.empty()) return hasBit(c.empty, right);
  if (c.attributes <= kMemoAttributes) {
    for (int a : left) {
      if (hasBit(closureOf(c, a), right)) return true;
    }
    if (left.size() == 1) return false;
  } else if (left.size() == 1 && !c.small[left[0]].empty()) {
    const std::vector<int>& closure = c.small[left[0]];
    return std::binary_search(closure.begin(), closure.end(), right);
  }
  const std::vector<int> goal = {right};
  computeClosure(c.table, c.scratch, left, &goal);
  if (reached(c.scratch, right)) return true;
  if (left.size() == 1 && c.attributes > kMemoAttributes && !c.wide[left[0]]) {
    // The closure ran to its end.
    if (c.scratch.reached.size() <= kKeptClosure) {
      std::vector<int>& closure = c.small[left[0]];
      closure = c.scratch.reached;
      std::sort(closure.begin(), closure.end());
    } else {
      c.wide[left[0]] = 1;
    }
  }
  return false;
}

// Returns the table of the singles, which come sorted and whose names are
// numbers below attributes, those of one left side as one dependency: the
// right name of single d is at position d of rights, so that a flag per
// single tells which closures may use it.
DependencyTable tabulate(const std::vector<Single>& singles,
                         std::size_t attributes) {
  DependencyTable table;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    const auto& [left, right] = singles[d];
    table.rights.push_back(right);
    if (d > 0 && singles[d - 1].first == left) continue;
    if (left.empty()) {
      table.unconditional.push_back(static_cast<int>(table.leftBegin.size()));
    }
    table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
    table.rightBegin.push_back(static_cast<int>(d));
    table.lefts.insert(table.lefts.end(), left.begin(), left.end());
  }
  table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
  table.rightBegin.push_back(static_cast<int>(singles.size()));
  indexByKey(attributes, table.leftBegin, table.lefts, table.userBegin,
             table.users);
  return table;
}

std::uint64_t keyOf(int right, int name) {
  return static_cast<std::uint64_t>(right) << 32 |
         static_cast<std::uint32_t>(name);
}

// The singles that may derive a right name from a left side: the live ones
// whose left side lies among the names on some right side, counted per
// right name, and the others by their right name and first name on no
// right side, which the left side must hold.
struct Candidates {
  std::vector<char> derived;     // per name: on some right side
  std::vector<int> underived;    // per single: its first such name, or -1
  std::vector<int> derivedOnly;  // per right name: live singles, counted
  std::unordered_map<std::uint64_t, std::vector<int>> byFirst;
};

// Returns false when no closure without the dead singles can derive the
// right name of others from left: each of its other singles (the live ones
// among others) needs its whole left side inside the closure of left under
// the whole input, which holds no name on no right side but those of left,
// and which is known for a single name. True means maybe. The first test
// settles the fan, whose x_i -> r1 has 2,000 others, each from a name on no
// right side (--repair on fan-2000: 48 ms, 84 ms without either test).
bool derivable(SmallClosures& c, const std::vector<Single>& singles,
               const std::vector<char>& alive, const std::vector<int>& others,
               const std::vector<int>& left, const Candidates& from,
               std::vector<int>& candidates) {
  candidates.clear();
  const int right = singles[others.front()].second;
  if (from.derivedOnly[right] > 0) {
    for (int e : others) {
      if (alive[e] && from.underived[e] < 0) candidates.push_back(e);
    }
  }
  for (int u : left) {
    if (from.derived[u]) continue;
    const auto found = from.byFirst.find(keyOf(right, u));
    if (found == from.byFirst.end()) continue;
    for (int e : found->second) {
      const std::vector<int>& names = singles[e].first;
      if (alive[e] && std::all_of(names.begin(), names.end(), [&](int a) {
            return from.derived[a] ||
                   std::binary_search(left.begin(), left.end(), a);
          })) {
        candidates.push_back(e);
      }
    }
  }
  if (candidates.empty()) return false;
  if (left.size() != 1 || c.attributes > kMemoAttributes) return true;
  const Bits& closure = closureOf(c, left[0]);
  for (int e : candidates) {
    bool inside = true;
    for (int a : singles[e].first) inside = inside && hasBit(closure, a);
    if (inside) return true;
  }
  return false;
}

// Returns the alive singles of a minimal cover of the table, whose names are
// numbers below attributes, in set order.
std::vector<Single> coverSingles(const DependencyTable& table,
                                 std::size_t attributes) {
  ClosureScratch scratch;
  std::vector<Single> singles;
  const int count = static_cast<int>(table.leftBegin.size()) - 1;
  for (int d = 0; d < count; ++d) {
    const std::vector<int> left(table.lefts.begin() + table.leftBegin[d],
                                table.lefts.begin() + table.leftBegin[d + 1]);
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      const int a = table.rights[i];
      if (!std::binary_search(left.begin(), left.end(), a)) {
        singles.emplace_back(left, a);
      }
    }
  }

  // The closures under the whole input serve every shrinking: each step
  // keeps the set equivalent to the input.
  SmallClosures small{
      table,
      scratch,
      attributes,
      std::vector<Bits>(attributes <= kMemoAttributes ? attributes : 0),
      attributes <= kMemoAttributes ? sharedClosures(table, attributes)
                                    : std::vector<int>{},
      {},
      std::vector<std::vector<int>>(attributes <= kMemoAttributes ? 0
                                                                  : attributes),
      std::vector<char>(attributes <= kMemoAttributes ? 0 : attributes, 0)};
  computeClosure(table, scratch, {}, nullptr);
  small.empty.assign(wordsFor(small.attributes), 0);
  for (int r : scratch.reached) setBit(small.empty, r);
  // Equal singles come from right sides that share a name.
  std::sort(singles.begin(), singles.end());
  singles.erase(std::unique(singles.begin(), singles.end()), singles.end());
  std::vector<int> fewer;
  for (auto& [left, right] : singles) {
    for (std::size_t i = 0; i < left.size();) {
      fewer.assign(left.begin(), left.end());
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      if (follows(small, fewer, right)) {
        left.swap(fewer);
      } else {
        ++i;
      }
    }
  }
  std::sort(singles.begin(), singles.end());
  singles.erase(std::unique(singles.begin(), singles.end()), singles.end());

  // Redundancy needs closures without the dependency tested and without those
  // already dropped, so it runs on a table of the singles.
  const DependencyTable singleTable = tabulate(singles, small.attributes);
  std::vector<std::vector<int>> byRight(small.attributes);
  for (std::size_t d = 0; d < singles.size(); ++d) {
    byRight[singles[d].second].push_back(static_cast<int>(d));
  }
  std::vector<char> alive(singles.size(), 1);
  Candidates from{std::vector<char>(small.attributes, 0),
                  std::vector<int>(singles.size(), -1),
                  std::vector<int>(small.attributes, 0),
                  {}};
  for (int a : table.rights) from.derived[a] = 1;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    const auto& [left, right] = singles[d];
    for (int a : left) {
      if (from.derived[a]) continue;
      from.underived[d] = a;
      break;
    }
    if (from.underived[d] < 0) {
      ++from.derivedOnly[right];
    } else {
      from.byFirst[keyOf(right, from.underived[d])].push_back(
          static_cast<int>(d));
    }
  }
  ClosureScratch singleScratch;
  std::vector<int> goal(1), candidates;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    const auto& [left, right] = singles[d];
    alive[d] = 0;
    const int counted = from.underived[d] < 0 ? 1 : 0;
    from.derivedOnly[right] -= counted;
    bool redundant = derivable(small, singles, alive, byRight[right], left,
                               from, candidates);
    if (redundant) {
      goal[0] = right;
      computeClosure(singleTable, singleScratch, left, &goal, &alive);
      redundant = reached(singleScratch, right);
    }
    if (!redundant) {
      alive[d] = 1;
      from.derivedOnly[right] += counted;
    }
  }
  std::size_t kept = 0;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (!alive[d]) continue;
    if (kept != d) singles[kept] = std::move(singles[d]);
    ++kept;
  }
  singles.resize(kept);
  return singles;
}

}  // namespace

DependencyTable minimalCover(const DependencyTable& table,
                             std::size_t attributes) {
  // The cover works on the names of the dependencies alone, numbered densely
  // in the same order, so that a source with many names in components only
  // keeps the closures of single names within kMemoAttributes.
  std::vector<int> dense(attributes, -1), names;
  for (const std::vector<int>* side : {&table.lefts, &table.rights}) {
    for (int a : *side) dense[a] = 0;
  }
  for (std::size_t a = 0; a < attributes; ++a) {
    if (dense[a] < 0) continue;
    dense[a] = static_cast<int>(names.size());
    names.push_back(static_cast<int>(a));
  }
  DependencyTable own = table;
  for (int& a : own.lefts) a = dense[a];
  for (int& a : own.rights) a = dense[a];
  indexUsers(own, names.size());

  DependencyTable cover;
  cover.leftBegin.push_back(0);
  cover.rightBegin.push_back(0);
  const std::vector<Single> singles = coverSingles(own, names.size());
  for (std::size_t d = 0; d < singles.size(); ++d) {
    const auto& [left, right] = singles[d];
    // Singles come sorted, so those of one left side are neighbours.
    if (d == 0 || singles[d - 1].first != left) {
      if (left.empty()) {
        cover.unconditional.push_back(static_cast<int>(cover.leftBegin.size()) -
                                      1);
      }
      for (int a : left) cover.lefts.push_back(names[a]);
      cover.leftBegin.push_back(static_cast<int>(cover.lefts.size()));
      cover.rightBegin.push_back(cover.rightBegin.back());
    }
    cover.rights.push_back(names[right]);
    ++cover.rightBegin.back();
  }
  indexUsers(cover, attributes);
  return cover;
}

DependencySet minimalCover(const DependencySet& dependencies) {
  const AttributeIndex index = indexAttributes(dependencies, AttributeSet{});
  const DependencyTable cover =
      minimalCover(tabulate(index, dependencies), index.names.size());
  DependencySet result;
  for (std::size_t d = 0; d + 1 < cover.leftBegin.size(); ++d) {
    result.insert(
        result.end(),
        {namesOf(index, {cover.lefts.begin() + cover.leftBegin[d],
                         cover.lefts.begin() + cover.leftBegin[d + 1]}),
         namesOf(index, {cover.rights.begin() + cover.rightBegin[d],
                         cover.rights.begin() + cover.rightBegin[d + 1]})});
  }
  return result;
}

}  // namespace fdkeeper
