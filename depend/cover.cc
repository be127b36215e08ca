#include "depend/cover.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

namespace {

// X -> A in attribute numbers, X ascending.
using Single = std::pair<std::vector<int>, int>;

// Up to this many names, closures of single names are kept (a bit per pair
// of names, 2 MB at most).
constexpr std::size_t kMemoAttributes = 4096;

// Working memory of the closures that skip dropped dependencies; an entry
// counts only when its stamp is the latest epoch.
struct AliveScratch {
  unsigned epoch = 0;
  std::vector<unsigned> reachedStamp;
  std::vector<std::pair<unsigned, int>> missing;  // stamp, names not reached
  std::vector<int> queue;
};

// Returns true when the closure of start under the dependencies of table that
// are still alive reaches goal. A count per dependency of the left-side names
// not yet reached, as in computeClosure, with the dead ones never applied.
bool reaches(const DependencyTable& table, const std::vector<char>& alive,
             AliveScratch& s, const std::vector<int>& start, int goal) {
  if (s.epoch++ == 0) {
    s.reachedStamp.assign(table.userBegin.size() - 1, 0);
    s.missing.assign(alive.size(), {0, 0});
    s.epoch = 1;
  }
  s.queue.clear();
  const auto reach = [&](int a) {
    if (s.reachedStamp[a] != s.epoch) {
      s.reachedStamp[a] = s.epoch;
      s.queue.push_back(a);
    }
    return a == goal;
  };
  for (int a : start) {
    if (reach(a)) return true;
  }
  const auto apply = [&](int d) {
    if (!alive[d]) return false;
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      if (reach(table.rights[i])) return true;
    }
    return false;
  };
  for (int d : table.unconditional) {
    if (apply(d)) return true;
  }
  for (std::size_t next = 0; next < s.queue.size(); ++next) {
    const int a = s.queue[next];
    for (int i = table.userBegin[a]; i < table.userBegin[a + 1]; ++i) {
      const int d = table.users[i];
      auto& [stamp, missing] = s.missing[d];
      if (stamp != s.epoch) {
        stamp = s.epoch;
        missing = table.leftBegin[d + 1] - table.leftBegin[d];
      }
      if (--missing == 0 && apply(d)) return true;
    }
  }
  return false;
}

// Closures under the whole input, of the empty set and of single names, kept
// as bit vectors once computed: most left-side tests need no other.
struct SmallClosures {
  const DependencyTable& table;
  ClosureScratch& scratch;
  std::size_t attributes;
  std::vector<Bits> single;  // empty until computed
  Bits empty;
};

const Bits& closureOf(SmallClosures& c, int a) {
  Bits& bits = c.single[a];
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
  }
  const std::vector<int> goal = {right};
  computeClosure(c.table, c.scratch, left, &goal);
  return reached(c.scratch, right);
}

}  // namespace

DependencySet minimalCover(const DependencySet& dependencies) {
  const AttributeIndex index = indexAttributes(dependencies, AttributeSet{});
  const DependencyTable table = tabulate(index, dependencies);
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
  SmallClosures small{table,
                      scratch,
                      index.names.size(),
                      std::vector<Bits>(index.names.size()),
                      {}};
  computeClosure(table, scratch, {}, nullptr);
  small.empty.assign(wordsFor(small.attributes), 0);
  for (int r : scratch.reached) setBit(small.empty, r);
  for (auto& [left, right] : singles) {
    for (std::size_t i = 0; i < left.size();) {
      std::vector<int> fewer = left;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      if (follows(small, fewer, right)) {
        left = std::move(fewer);
      } else {
        ++i;
      }
    }
  }
  std::sort(singles.begin(), singles.end());
  singles.erase(std::unique(singles.begin(), singles.end()), singles.end());

  // Redundancy needs closures without the dependency tested and without those
  // already dropped, so it runs on a table of the singles.
  DependencySet split;
  for (const auto& [left, right] : singles) {
    split.emplace(namesOf(index, left), AttributeSet{index.names[right]});
  }
  const DependencyTable singleTable = tabulate(index, split);
  std::vector<char> alive(split.size(), 1);
  AliveScratch aliveScratch;
  int d = 0;
  for (const auto& [left, right] : singles) {
    alive[d] = 0;
    if (!reaches(singleTable, alive, aliveScratch, left, right)) alive[d] = 1;
    ++d;
  }

  DependencySet cover;
  auto single = split.begin();
  for (std::size_t i = 0; i < alive.size(); ++i, ++single) {
    if (!alive[i]) continue;
    if (!cover.empty() && std::prev(cover.end())->first == single->first) {
      auto last = std::prev(cover.end());
      Dependency grouped = *last;
      grouped.second.insert(single->second.begin(), single->second.end());
      cover.erase(last);
      cover.insert(std::move(grouped));
    } else {
      cover.insert(*single);
    }
  }
  return cover;
}

}  // namespace fdkeeper
