#include "depend/cover.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

// The bound. A dependency of ||F|| names splits into at most ||F|| singles.
// Each left side is shrunk with at most one closure per name, O(||F||) each;
// each single is then tested once for redundancy: a look at the other
// singles of its right name, at most ||F|| of them, two searches that meet,
// each reading a single at most once, O(||F||), and at most one closure.
// The closures of single names are at most one per name, n <= ||F||. So
// O(||F||^2) time. Memory: the singles and their tables, O(||F||); the bits
// of the single closures, min(n, 4096)^2 / 8 bytes; the searches' marks and
// ranges, O(n); past 4,096 names the kept
// small closures, at most kKeptClosure names each.

namespace {

// Singles X -> A in attribute numbers, X ascending: single s is
// lefts[begin[s] .. begin[s + 1]) -> rights[s]. Flat and sized exactly, so
// that a left side costs no block of its own and no array doubles: the
// cover of copies-4096 took its --repair from 45 MB to 35 MB at the peak.
struct Singles {
  std::vector<int> begin{0}, lefts, rights;
  std::size_t size() const { return rights.size(); }
  const int* left(std::size_t s) const { return lefts.data() + begin[s]; }
  const int* leftEnd(std::size_t s) const {
    return lefts.data() + begin[s + 1];
  }
  bool sameLeft(std::size_t s, std::size_t t) const {
    return std::equal(left(s), leftEnd(s), left(t), leftEnd(t));
  }
};

// Returns the singles sorted as pairs of left side and right name, each
// once, with exact capacities.
Singles sortedOnce(const Singles& singles) {
  std::vector<int> order(singles.size());
  for (std::size_t s = 0; s < order.size(); ++s) order[s] = static_cast<int>(s);
  const auto less = [&](int x, int y) {
    if (std::lexicographical_compare(singles.left(x), singles.leftEnd(x),
                                     singles.left(y), singles.leftEnd(y))) {
      return true;
    }
    return singles.sameLeft(x, y) && singles.rights[x] < singles.rights[y];
  };
  std::sort(order.begin(), order.end(), less);
  const auto same = [&](int x, int y) {
    return singles.rights[x] == singles.rights[y] && singles.sameLeft(x, y);
  };
  order.erase(std::unique(order.begin(), order.end(), same), order.end());
  std::size_t names = 0;
  for (int s : order) names += singles.begin[s + 1] - singles.begin[s];
  Singles sorted;
  sorted.begin.reserve(order.size() + 1);
  sorted.lefts.reserve(names);
  sorted.rights.reserve(order.size());
  for (int s : order) {
    sorted.lefts.insert(sorted.lefts.end(), singles.left(s),
                        singles.leftEnd(s));
    sorted.begin.push_back(static_cast<int>(sorted.lefts.size()));
    sorted.rights.push_back(singles.rights[s]);
  }
  return sorted;
}

// Up to this many names, closures of single names are kept (a bit per pair
// of names, 2 MB at most).
constexpr std::size_t kMemoAttributes = 4096;

// Closures of single names that fail to reach a wanted name are kept, when
// there are too many names for bits, up to this size: a name on every left
// side, whose closure alone costs a pass over them all, has a small one
// (--repair on ladder-5000: 90 ms, 130 ms without).
constexpr std::size_t kKeptClosure = 64;

// Closures under the whole input, of the empty set and of single names, kept
// as bit vectors once computed: most left-side tests need no other. The
// table may change to an equivalent one, which gives the same closures.
struct SmallClosures {
  const DependencyTable* table;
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
    computeClosure(*c.table, c.scratch, {a}, nullptr);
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
  computeClosure(*c.table, c.scratch, left, &goal);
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
DependencyTable tabulate(const Singles& singles, std::size_t attributes) {
  DependencyTable table;
  std::size_t groups = 0, names = 0;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (d > 0 && singles.sameLeft(d - 1, d)) continue;
    ++groups;
    names += singles.begin[d + 1] - singles.begin[d];
  }
  table.rights = singles.rights;
  table.leftBegin.reserve(groups + 1);
  table.rightBegin.reserve(groups + 1);
  table.lefts.reserve(names);
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (d > 0 && singles.sameLeft(d - 1, d)) continue;
    if (singles.left(d) == singles.leftEnd(d)) {
      table.unconditional.push_back(static_cast<int>(table.leftBegin.size()));
    }
    table.leftBegin.push_back(static_cast<int>(table.lefts.size()));
    table.rightBegin.push_back(static_cast<int>(d));
    table.lefts.insert(table.lefts.end(), singles.left(d), singles.leftEnd(d));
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
  // (keyOf(right, first such name), single), ascending: a sorted array
  // costs less than a map of vectors (copies-4096) and no more time to ask
  // (--repair on fan-2000: 2.5e8 instructions either way).
  std::vector<std::pair<std::uint64_t, int>> byFirst;
};

// Returns false when no closure without the dead singles can derive the
// right name from left: each of its other singles (the live ones among
// others, which have that right name) needs its whole left side inside the
// closure of left under the whole input, which holds no name on no right
// side but those of left, and which is known for a single name. True means
// maybe. The first test settles the fan, whose x_i -> r1 has 2,000 others,
// each from a name on no right side (--repair on fan-2000: 48 ms, 84 ms
// without either test).
bool derivable(SmallClosures& c, const Singles& singles,
               const std::vector<char>& alive, int right, const int* others,
               const int* othersEnd, const std::vector<int>& left,
               const Candidates& from, std::vector<int>& candidates) {
  candidates.clear();
  if (from.derivedOnly[right] > 0) {
    for (const int* e = others; e != othersEnd; ++e) {
      if (alive[*e] && from.underived[*e] < 0) candidates.push_back(*e);
    }
  }
  for (int u : left) {
    if (from.derived[u]) continue;
    const std::uint64_t key = keyOf(right, u);
    auto found =
        std::lower_bound(from.byFirst.begin(), from.byFirst.end(), key,
                         [](const std::pair<std::uint64_t, int>& entry,
                            std::uint64_t k) { return entry.first < k; });
    for (; found != from.byFirst.end() && found->first == key; ++found) {
      const int e = found->second;
      if (alive[e] &&
          std::all_of(singles.left(e), singles.leftEnd(e), [&](int a) {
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
    for (const int* a = singles.left(e); a != singles.leftEnd(e); ++a) {
      inside = inside && hasBit(closure, *a);
    }
    if (inside) return true;
  }
  return false;
}

// Two searches over the alive singles with one name on the left, one forward
// from a left name and one backward from a right name, each step growing the
// side with the smaller frontier. A path between them shows the right name in
// the closure of the left one; no path tells nothing, as singles with wider
// left sides may still derive it. It carries dense random input, where most
// singles are redundant and a closure runs through hundreds of names before
// it meets the right name while the two searches meet within a few dozen
// (--repair on dense-5000: 5.6e8 instructions, 7.8e8 with a closure for
// each; page-10000: 3.7e8, 4.3e8).
struct PathSearch {
  std::vector<int> oneBegin;  // per name x: singles x -> A from oneBegin[x]
  std::vector<int> oneEnd;    // ... to oneEnd[x], by the sorted order
  std::vector<unsigned> forward, backward;  // per name: the epoch reached
  unsigned epoch = 0;
  std::vector<int> front, back, next;
};

PathSearch makePathSearch(const Singles& singles, std::size_t attributes) {
  PathSearch search{std::vector<int>(attributes, 0),
                    std::vector<int>(attributes, 0),
                    std::vector<unsigned>(attributes, 0),
                    std::vector<unsigned>(attributes, 0),
                    0,
                    {},
                    {},
                    {}};
  // Sorted by left side, the singles of one lone name are neighbours.
  for (std::size_t s = singles.size(); s-- > 0;) {
    if (singles.leftEnd(s) - singles.left(s) != 1) continue;
    const int x = *singles.left(s);
    if (search.oneEnd[x] == 0) search.oneEnd[x] = static_cast<int>(s) + 1;
    search.oneBegin[x] = static_cast<int>(s);
  }
  return search;
}

// Returns true when alive singles with one name on the left lead from x to
// right.
bool pathBetween(PathSearch& search, const Singles& singles,
                 const std::vector<char>& alive, const int* byRight,
                 const std::vector<int>& rightBegin, int x, int right) {
  if (++search.epoch == 0) {
    std::fill(search.forward.begin(), search.forward.end(), 0u);
    std::fill(search.backward.begin(), search.backward.end(), 0u);
    search.epoch = 1;
  }
  const unsigned epoch = search.epoch;
  search.forward[x] = epoch;
  search.backward[right] = epoch;
  search.front.assign(1, x);
  search.back.assign(1, right);
  while (!search.front.empty() && !search.back.empty()) {
    search.next.clear();
    if (search.front.size() <= search.back.size()) {
      for (int u : search.front) {
        for (int e = search.oneBegin[u]; e < search.oneEnd[u]; ++e) {
          if (!alive[e]) continue;
          const int v = singles.rights[e];
          if (search.backward[v] == epoch) return true;
          if (search.forward[v] == epoch) continue;
          search.forward[v] = epoch;
          search.next.push_back(v);
        }
      }
      search.front.swap(search.next);
    } else {
      for (int v : search.back) {
        for (int i = rightBegin[v]; i < rightBegin[v + 1]; ++i) {
          const int e = byRight[i];
          if (!alive[e] || singles.leftEnd(e) - singles.left(e) != 1) continue;
          const int u = *singles.left(e);
          if (search.forward[u] == epoch) return true;
          if (search.backward[u] == epoch) continue;
          search.backward[u] = epoch;
          search.next.push_back(u);
        }
      }
      search.back.swap(search.next);
    }
  }
  return false;
}

// Returns the alive singles of a minimal cover of the table, whose names are
// numbers below attributes, in set order. The table is emptied once its
// singles are shrunk, so that its memory serves the later stages.
Singles coverSingles(DependencyTable& table, std::size_t attributes) {
  ClosureScratch scratch;
  // The singles first as (dependency, right name), sorted and each once:
  // the left side stays in the table until it is shrunk.
  std::vector<std::pair<int, int>> raw;
  {
    std::size_t count = 0;
    const int dependencies = static_cast<int>(table.leftBegin.size()) - 1;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) raw.reserve(count);
      for (int d = 0; d < dependencies; ++d) {
        const int* left = table.lefts.data() + table.leftBegin[d];
        const int* leftEnd = table.lefts.data() + table.leftBegin[d + 1];
        for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
          const int a = table.rights[i];
          if (std::binary_search(left, leftEnd, a)) continue;
          if (pass == 0) {
            ++count;
          } else {
            raw.emplace_back(d, a);
          }
        }
      }
    }
  }
  const auto leftOf = [&](int d) {
    return std::make_pair(table.lefts.data() + table.leftBegin[d],
                          table.lefts.data() + table.leftBegin[d + 1]);
  };
  std::sort(raw.begin(), raw.end(),
            [&](std::pair<int, int> x, std::pair<int, int> y) {
              const auto [xl, xe] = leftOf(x.first);
              const auto [yl, ye] = leftOf(y.first);
              if (std::lexicographical_compare(xl, xe, yl, ye)) return true;
              return std::equal(xl, xe, yl, ye) && x.second < y.second;
            });
  // Equal singles come from right sides that share a name.
  raw.erase(std::unique(raw.begin(), raw.end(),
                        [&](std::pair<int, int> x, std::pair<int, int> y) {
                          const auto [xl, xe] = leftOf(x.first);
                          const auto [yl, ye] = leftOf(y.first);
                          return x.second == y.second &&
                                 std::equal(xl, xe, yl, ye);
                        }),
            raw.end());

  // The closures under the whole input serve every shrinking: each step
  // keeps the set equivalent to the input.
  SmallClosures small{
      &table,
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
  Singles shrunk;
  {
    std::size_t names = 0;
    for (const auto& [d, right] : raw) {
      names += table.leftBegin[d + 1] - table.leftBegin[d];
    }
    shrunk.begin.reserve(raw.size() + 1);
    shrunk.lefts.reserve(names);
    shrunk.rights.reserve(raw.size());
  }
  std::vector<int> left, fewer;
  for (const auto& [d, right] : raw) {
    const auto [from, to] = leftOf(d);
    left.assign(from, to);
    for (std::size_t i = 0; i < left.size();) {
      fewer.assign(left.begin(), left.end());
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      if (follows(small, fewer, right)) {
        left.swap(fewer);
      } else {
        ++i;
      }
    }
    shrunk.lefts.insert(shrunk.lefts.end(), left.begin(), left.end());
    shrunk.begin.push_back(static_cast<int>(shrunk.lefts.size()));
    shrunk.rights.push_back(right);
  }
  std::vector<std::pair<int, int>>().swap(raw);
  std::vector<std::vector<int>>().swap(small.small);
  std::vector<char>().swap(small.wide);
  Singles singles = sortedOnce(shrunk);
  shrunk = Singles{};

  Candidates from{std::vector<char>(small.attributes, 0),
                  std::vector<int>(singles.size(), -1),
                  std::vector<int>(small.attributes, 0),
                  {}};
  for (int a : table.rights) from.derived[a] = 1;
  // Redundancy needs closures without the dependency tested and without those
  // already dropped, so it runs on a table of the singles. The singles are
  // equivalent to the input, so their table gives the closures of single
  // names still to come, and the input's goes.
  const DependencyTable singleTable = tabulate(singles, small.attributes);
  small.table = &singleTable;
  table = DependencyTable{};
  scratch = ClosureScratch{};
  std::vector<int> rightBegin, byRight;
  indexByOneKey(small.attributes, singles.rights, rightBegin, byRight);
  std::vector<char> alive(singles.size(), 1);
  std::size_t firsts = 0;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    for (const int* a = singles.left(d); a != singles.leftEnd(d); ++a) {
      if (from.derived[*a]) continue;
      from.underived[d] = *a;
      break;
    }
    if (from.underived[d] < 0) {
      ++from.derivedOnly[singles.rights[d]];
    } else {
      ++firsts;
    }
  }
  from.byFirst.reserve(firsts);
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (from.underived[d] < 0) continue;
    from.byFirst.emplace_back(keyOf(singles.rights[d], from.underived[d]),
                              static_cast<int>(d));
  }
  std::sort(from.byFirst.begin(), from.byFirst.end());
  ClosureScratch singleScratch;
  PathSearch search = makePathSearch(singles, small.attributes);
  std::vector<int> goal(1), candidates;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    const int right = singles.rights[d];
    left.assign(singles.left(d), singles.leftEnd(d));
    alive[d] = 0;
    const int counted = from.underived[d] < 0 ? 1 : 0;
    from.derivedOnly[right] -= counted;
    bool redundant = derivable(
        small, singles, alive, right, byRight.data() + rightBegin[right],
        byRight.data() + rightBegin[right + 1], left, from, candidates);
    if (redundant && left.size() == 1 &&
        pathBetween(search, singles, alive, byRight.data(), rightBegin, left[0],
                    right)) {
      // Shown redundant without a closure.
    } else if (redundant) {
      goal[0] = right;
      computeClosure(singleTable, singleScratch, left, &goal, &alive);
      redundant = reached(singleScratch, right);
    }
    if (!redundant) {
      alive[d] = 1;
      from.derivedOnly[right] += counted;
    }
  }
  Singles kept;
  {
    std::size_t count = 0, names = 0;
    for (std::size_t d = 0; d < singles.size(); ++d) {
      if (!alive[d]) continue;
      ++count;
      names += singles.begin[d + 1] - singles.begin[d];
    }
    kept.begin.reserve(count + 1);
    kept.lefts.reserve(names);
    kept.rights.reserve(count);
  }
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (!alive[d]) continue;
    kept.lefts.insert(kept.lefts.end(), singles.left(d), singles.leftEnd(d));
    kept.begin.push_back(static_cast<int>(kept.lefts.size()));
    kept.rights.push_back(singles.rights[d]);
  }
  return kept;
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
  // Not the users: they are indexed anew, in the dense numbers.
  DependencyTable own;
  own.leftBegin = table.leftBegin;
  own.lefts = table.lefts;
  own.rightBegin = table.rightBegin;
  own.rights = table.rights;
  own.unconditional = table.unconditional;
  for (int& a : own.lefts) a = dense[a];
  for (int& a : own.rights) a = dense[a];
  indexUsers(own, names.size());

  const Singles singles = coverSingles(own, names.size());
  DependencyTable cover;
  std::size_t groups = 0, leftNames = 0;
  for (std::size_t d = 0; d < singles.size(); ++d) {
    if (d > 0 && singles.sameLeft(d - 1, d)) continue;
    ++groups;
    leftNames += singles.begin[d + 1] - singles.begin[d];
  }
  cover.leftBegin.reserve(groups + 1);
  cover.rightBegin.reserve(groups + 1);
  cover.lefts.reserve(leftNames);
  cover.rights.reserve(singles.size());
  cover.leftBegin.push_back(0);
  cover.rightBegin.push_back(0);
  for (std::size_t d = 0; d < singles.size(); ++d) {
    // Singles come sorted, so those of one left side are neighbours.
    if (d == 0 || !singles.sameLeft(d - 1, d)) {
      if (singles.left(d) == singles.leftEnd(d)) {
        cover.unconditional.push_back(static_cast<int>(cover.leftBegin.size()) -
                                      1);
      }
      for (const int* a = singles.left(d); a != singles.leftEnd(d); ++a) {
        cover.lefts.push_back(names[*a]);
      }
      cover.leftBegin.push_back(static_cast<int>(cover.lefts.size()));
      cover.rightBegin.push_back(cover.rightBegin.back());
    }
    cover.rights.push_back(names[singles.rights[d]]);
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
