#include "depend/preserve.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/reach.h"
#include "depend/source.h"

namespace fdkeeper {

namespace {

// The reaches of single names, as bit sets made on first need: the reach of
// X holds that of each of its names, since a reach only grows with its
// start, so their union settles a dependency whose right side it holds with
// no reach of its own. That pays where many left sides share few names and
// each name alone reaches far (mined: every name of it reaches all 60).
// Made only when the names are few beside the dependencies to examine, and
// their bits stay within 2 MB: at an eighth of them for the verdict, which
// stops at the first loss, and at a quarter for a walk over every
// dependency, which they spare more (wide-2000 with --explain: 1.6e8
// instructions, 4.1e8 without; the verdict on wide runs 3.3e7 without them,
// 6.8e7 with).
struct SingleReaches {
  std::size_t words = 0;
  // Name a has the words [a * words, (a + 1) * words).
  std::vector<std::uint64_t> bits;
  std::vector<char> made;
  std::vector<std::uint64_t> from;  // the union for one left side
};

bool worthSingles(std::size_t names, std::size_t dependencies, bool all) {
  return names <= 4096 && (all ? 4 : 8) * names <= dependencies;
}

// Returns true when the union of the single reaches of d's left side holds
// its right side.
bool coveredBySingles(SingleReaches& singles, Reach& reach,
                      const DependencyTable& t, int d) {
  if (t.leftBegin[d] == t.leftBegin[d + 1]) return false;
  std::vector<std::uint64_t>& from = singles.from;
  std::fill(from.begin(), from.end(), 0);
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const auto a = static_cast<std::size_t>(t.lefts[i]);
    std::uint64_t* bits = singles.bits.data() + a * singles.words;
    if (!singles.made[a]) {
      singles.made[a] = 1;
      for (int b : reachFrom(reach, {t.lefts[i]})) {
        bits[b / 64] |= std::uint64_t{1} << (b % 64);
      }
    }
    for (std::size_t w = 0; w < singles.words; ++w) from[w] |= bits[w];
  }
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int b = t.rights[i];
    if ((from[b / 64] >> (b % 64) & 1) == 0) return false;
  }
  return true;
}

// Returns a name of d's left side whose single reach holds the whole left
// side, or -1. The reach of the left side is then that single reach: it
// holds it, and the single reach, settled, holds the reach of any of its
// subsets. Called once the single reaches of d's left side are made.
int wholeSingle(const SingleReaches& singles, const DependencyTable& t, int d) {
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const std::uint64_t* bits =
        singles.bits.data() +
        static_cast<std::size_t>(t.lefts[i]) * singles.words;
    bool whole = true;
    for (int j = t.leftBegin[d]; j < t.leftBegin[d + 1] && whole; ++j) {
      const int b = t.lefts[j];
      whole = (bits[b / 64] >> (b % 64) & 1) != 0;
    }
    if (whole) return t.lefts[i];
  }
  return -1;
}

// Returns true when at most one name of d's left side lies in a component.
// The others never join a component's part of any reach, so the reach of
// the left side is then the union of the single reaches of its names.
bool apartButOne(const Reach& reach, const DependencyTable& t, int d) {
  int held = 0;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1] && held < 2; ++i) {
    const auto [first, last] = holdersOf(reach, t.lefts[i]);
    held += first != last ? 1 : 0;
  }
  return held < 2;
}

// Walks the dependencies of source in set order; stop(d, known) is called for
// each lost one and ends the walk when it returns true; known is its final
// reach when the walk found it without the engine, else null and the engine
// holds it. all says that the walk goes on past losses. Returns true when
// none was lost.
template <typename Stop>
bool walk(const Source& source, std::size_t budget, bool all, Reach& reach,
          Stop stop, bool descending = false,
          std::vector<char>* visited = nullptr) {
  const DependencyTable& t = source.dependencies;
  const int count = static_cast<int>(t.leftBegin.size()) - 1;
  if (budget != kSizedBudget) setBudget(reach, budget);
  const std::size_t names = source.index.names.size();
  SingleReaches singles;
  const bool useSingles =
      worthSingles(names, static_cast<std::size_t>(count), all);
  if (useSingles) {
    singles.words = (names + 63) / 64;
    singles.bits.assign(names * singles.words, 0);
    singles.made.assign(names, 0);
    singles.from.assign(singles.words, 0);
  }
  bool none = true;
  std::vector<int> known;
  for (int step = 0; step < count; ++step) {
    const int d = descending ? count - 1 - step : step;
    if (visited != nullptr) {
      if ((*visited)[d]) continue;
      (*visited)[d] = 1;
    }
    if (useSingles && coveredBySingles(singles, reach, t, d)) continue;
    // A left side within the single reach of one of its names has that
    // reach, which falls short of the right side here: the loss needs no
    // reach of its own (page-10000 with --explain: 5.2e8 instructions
    // without this, 4.2e8 with).
    const int whole = useSingles && t.leftBegin[d] < t.leftBegin[d + 1]
                          ? wholeSingle(singles, t, d)
                          : -1;
    // So does a left side with at most one name in a component, whose reach
    // is the union just made, and its loss (page-10000 with --explain: 252
    // of the 465 losses left to reaches; 3.88e8 instructions, 3.91e8 with a
    // reach grown to its end for each).
    const bool apart = useSingles && whole < 0 &&
                       t.leftBegin[d] < t.leftBegin[d + 1] &&
                       apartButOne(reach, t, d);
    if (whole >= 0 || apart) {
      known.clear();
      const std::uint64_t* bits =
          whole >= 0 ? singles.bits.data() +
                           static_cast<std::size_t>(whole) * singles.words
                     : singles.from.data();
      // Word by word: most names lie outside a short reach (dense-5000 with
      // --explain, whose 5,000 losses each reach a few of 1,000 names).
      for (std::size_t w = 0; w < singles.words; ++w) {
        for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
          known.push_back(static_cast<int>(w * 64) + __builtin_ctzll(word));
        }
      }
      none = false;
      if (stop(d, &known)) break;
      continue;
    }
    if (reaches(reach, d)) continue;
    none = false;
    if (stop(d, nullptr)) break;
  }
  return none;
}

// Grows the reach of lost dependency d to its end, the engine's latest,
// after the reaches of the awaited losses it stops for (settleOrYield), each
// in turn after those it stops for, then grows it again from its start to
// take theirs up. The dependencies of each left side grown so on the way
// are handed to lost then, with their reach, and marked visited: when the
// walk met them, their reaches, kept with many others, would be forgotten
// (ladderr-4000 with --explain, whose reaches hold thousands of names
// each: 1.3e8 instructions, 5.2e9 when they wait for the walk). Each left
// side stops one reach at most, which is grown again, and has its reach
// grown early at most once: the walk grows at most 2|F| reaches besides
// its own, and its bound holds.
// open is scratch for the losses whose reaches wait, the latest last.
void settleLoss(Reach& reach, const DependencyTable& t, int d,
                std::vector<char>& visited, std::vector<int>& open,
                const LossVisitor& lost) {
  const int count = static_cast<int>(t.leftBegin.size()) - 1;
  open.assign(1, d);
  for (;;) {
    const int f = settleOrYield(reach);
    if (f >= 0) {
      if (!reaches(reach, f)) {
        open.push_back(f);
      } else {
        reaches(reach, open.back());
      }
      continue;
    }
    const int top = open.back();
    open.pop_back();
    if (open.empty()) return;
    // The reach of top's left side is final: its dependencies share it.
    int first = top, last = top + 1;
    while (first > 0 && sameLeft(t, first - 1, top)) --first;
    while (last < count && sameLeft(t, last, top)) ++last;
    for (int g = first; g < last; ++g) {
      if (visited[g]) continue;
      visited[g] = 1;
      if (reaches(reach, g)) continue;
      LostReach given;
      given.engine = &reach;
      lost(g, given);
    }
    reaches(reach, open.back());
  }
}

// Hands each loss to lost with its final reach: the union of single reaches
// where the walk settled it by them, else the engine's own. With early, a
// loss may be handed before its turn (see settleLoss).
void visitLosses(const Source& source, std::size_t budget, Reach& reach,
                 bool firstOnly, const LossVisitor& lost, bool descending,
                 bool early) {
  const DependencyTable& t = source.dependencies;
  std::vector<char> visited;
  std::vector<int> open;
  early = early && !firstOnly;
  if (early) {
    awaitLosses(reach);
    visited.assign(t.leftBegin.size() - 1, 0);
  }
  walk(
      source, budget, !firstOnly, reach,
      [&](int d, const std::vector<int>* known) {
        LostReach given;
        if (known != nullptr) {
          given.known = known;
        } else {
          if (early) settleLoss(reach, t, d, visited, open, lost);
          given.engine = &reach;
        }
        lost(d, given);
        return firstOnly;
      },
      descending, early ? &visited : nullptr);
}

}  // namespace

std::size_t reachSize(const LostReach& reach) {
  return reach.known != nullptr ? reach.known->size()
                                : currentReachSize(*reach.engine);
}

bool reachHolds(const LostReach& reach, int a) {
  return reach.known != nullptr
             ? std::binary_search(reach.known->begin(), reach.known->end(), a)
             : currentReachHolds(*reach.engine, a);
}

std::vector<int> reachNames(const LostReach& reach) {
  return reach.known != nullptr ? *reach.known : currentReach(*reach.engine);
}

void forEachLoss(const Source& source, bool firstOnly, const LossVisitor& lost,
                 std::size_t budget, bool descending, bool early) {
  if (source.dependencies.leftBegin.size() < 2) return;
  Reach reach = makeReach(source);
  visitLosses(source, budget, reach, firstOnly, lost, descending, early);
}

void forEachLoss(const Source& source, Reach& reach, bool firstOnly,
                 const LossVisitor& lost, bool descending, bool early) {
  if (source.dependencies.leftBegin.size() < 2) return;
  visitLosses(source, kSizedBudget, reach, firstOnly, lost, descending, early);
}

std::vector<Loss> lostDependenciesWithin(const Decomposition& decomposition,
                                         const DependencySet& dependencies,
                                         bool firstOnly, std::size_t budget) {
  std::vector<Loss> losses;
  if (dependencies.empty()) return losses;
  const Source source = numberSource(decomposition, dependencies);
  // Numbering keeps the set order, so d counts along the set.
  auto next = dependencies.begin();
  int at = 0;
  forEachLoss(
      source, firstOnly,
      [&](int d, const LostReach& reach) {
        std::advance(next, d - at);
        at = d;
        losses.push_back({*next, namesOf(source.index, reachNames(reach))});
      },
      budget);
  return losses;
}

std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly) {
  return lostDependenciesWithin(decomposition, dependencies, firstOnly,
                                kSizedBudget);
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  return preserve(numberSource(decomposition, dependencies));
}

bool preserve(const Source& source) {
  if (source.dependencies.leftBegin.size() < 2) return true;
  Reach reach = makeReach(source);
  return preserve(source, reach);
}

bool preserve(const Source& source, Reach& reach) {
  if (source.dependencies.leftBegin.size() < 2) return true;
  return walk(source, kSizedBudget, false, reach,
              [](int, const std::vector<int>*) { return true; });
}

}  // namespace fdkeeper
