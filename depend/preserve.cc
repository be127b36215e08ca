#include "depend/preserve.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

namespace {

// The reach of X is the least superset of X that no component R grows any
// more, R adding closure(reach & R) & R. Growing it from X in any order ends
// at that same set, so the engine revisits a component only when its part of
// the reach has grown, and remembers each component's answers.

struct WordsHash {
  std::size_t operator()(const Bits& key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    for (std::uint64_t word : key) {
      h ^= word;
      h *= 0xBF58476D1CE4E5B9u;
      h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
  }
};

// Bounds the memory of the memo: past this many answers it starts afresh.
constexpr std::size_t kMemoLimit = std::size_t{1} << 18;
constexpr std::size_t kSingleBudgetWords = std::size_t{1} << 21;  // 16 MB

// Everything built once per call and shared by the dependencies it examines.
// Sets of attributes are lists of numbers with stamps for membership, so
// that examining a dependency costs what it touches, not the attribute count.
struct Engine {
  AttributeIndex index;
  DependencyTable table;
  ClosureScratch scratch;
  // The names of each component, ascending. Component c holds attribute a
  // when c is in holders[holderBegin[a] .. holderBegin[a + 1]).
  std::vector<std::vector<int>> members;
  std::vector<int> holderBegin, holders;
  // What the components add to any reach: the closure of the empty set inside
  // them, nonempty only with dependencies of empty left side.
  std::vector<int> fromNothing;
  // Key: the reach inside a component, one bit per member, then the
  // component's position. Value: the closure of that inside the component.
  std::unordered_map<Bits, Bits, WordsHash> memo;
  Bits key;
  std::vector<int> start;
  // The closure of each single attribute, one bit per attribute, made on
  // first need within a memory budget. Their union over a start lies within
  // the closure of the start, so when it covers a component that closure
  // need not run; on dense dependency sets it nearly always does. They pay
  // off only where closures are many, so none is made before as many
  // closures have run as there are attributes.
  std::vector<Bits> single;
  std::size_t singleBudget = kSingleBudgetWords;
  std::size_t closuresRun = 0;
  Bits lower;
  // The names some right side holds: no closure reaches beyond them and its
  // start. An attribute whose single closure holds them all saturates: any
  // closure that reaches it is its start and all of them, and may stop there.
  std::vector<char> produced, saturating;
  Bits producedBits;
  std::size_t producedCount = 0;

  // The dependency being examined: its reach, its right side, and the
  // components whose part of the reach has grown since their last visit.
  // Those that hold a name of the right side wait in pendingFirst and are
  // visited before the others, since only they can end the test early.
  unsigned epoch = 0;
  std::vector<unsigned> reachStamp, rightStamp, holdsRightStamp;
  std::vector<int> reach;
  int rightMissing = 0;
  std::vector<int> pending, pendingFirst;
  std::vector<char> queued;
};

void build(Engine& e, const Decomposition& decomposition,
           const DependencySet& dependencies) {
  e.index = indexAttributes(dependencies, decomposition);
  e.table = tabulate(e.index, dependencies);
  const std::size_t attributes = e.index.names.size();
  e.holderBegin.assign(attributes + 1, 0);
  for (const AttributeSet& component : decomposition) {
    e.members.emplace_back();
    appendNumbers(e.index, component, e.members.back());
    for (int a : e.members.back()) ++e.holderBegin[a + 1];
  }
  for (std::size_t a = 0; a < attributes; ++a) {
    e.holderBegin[a + 1] += e.holderBegin[a];
  }
  e.holders.resize(e.holderBegin.back());
  std::vector<int> next(e.holderBegin.begin(), e.holderBegin.end() - 1);
  for (std::size_t c = 0; c < e.members.size(); ++c) {
    for (int a : e.members[c]) e.holders[next[a]++] = static_cast<int>(c);
  }

  computeClosure(e.table, e.scratch, {}, nullptr);
  for (int a : e.scratch.reached) {
    if (e.holderBegin[a] < e.holderBegin[a + 1]) e.fromNothing.push_back(a);
  }
  e.reachStamp.assign(attributes, 0);
  e.rightStamp.assign(attributes, 0);
  e.queued.assign(e.members.size(), 0);
  e.holdsRightStamp.assign(e.members.size(), 0);
  e.single.resize(attributes);
  e.produced.assign(attributes, 0);
  e.saturating.assign(attributes, 0);
  e.producedBits.assign(wordsFor(attributes), 0);
  for (int a : e.table.rights) {
    if (!e.produced[a]) {
      e.produced[a] = 1;
      setBit(e.producedBits, a);
      ++e.producedCount;
    }
  }
}

bool inReach(const Engine& e, int a) { return e.reachStamp[a] == e.epoch; }

void addToReach(Engine& e, int a) {
  if (inReach(e, a)) return;
  e.reachStamp[a] = e.epoch;
  e.reach.push_back(a);
  if (e.rightStamp[a] == e.epoch) --e.rightMissing;
  for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
    const int c = e.holders[i];
    if (!e.queued[c]) {
      e.queued[c] = 1;
      (e.holdsRightStamp[c] == e.epoch ? e.pendingFirst : e.pending)
          .push_back(c);
    }
  }
}

// Returns true when the closures of the single attributes of e.start
// together hold every member, which proves that the closure of e.start does.
bool coveredBySingles(Engine& e, const std::vector<int>& members) {
  const std::size_t words = wordsFor(e.index.names.size());
  if (e.start.empty() || e.closuresRun < e.index.names.size()) return false;
  e.lower.assign(words, 0);
  for (int a : e.start) {
    Bits& closure = e.single[a];
    if (closure.empty()) {
      if (e.singleBudget < words) return false;
      e.singleBudget -= words;
      if (computeClosure(e.table, e.scratch, {a}, nullptr, &e.saturating)) {
        closure = e.producedBits;
        setBit(closure, a);
        e.saturating[a] = 1;
      } else {
        closure.assign(words, 0);
        std::size_t produced = 0;
        for (int b : e.scratch.reached) {
          setBit(closure, b);
          produced += e.produced[b];
        }
        e.saturating[a] = produced == e.producedCount ? 1 : 0;
      }
    }
    for (std::size_t w = 0; w < words; ++w) e.lower[w] |= closure[w];
  }
  for (int a : members) {
    if (!hasBit(e.lower, a)) return false;
  }
  return true;
}

// Returns closure(reach & component) & component, one bit per member, from
// the memo when it has been asked before.
const Bits& insideClosure(Engine& e, int c) {
  const std::vector<int>& members = e.members[c];
  e.key.assign(wordsFor(members.size()), 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (inReach(e, members[i])) setBit(e.key, static_cast<int>(i));
  }
  e.key.push_back(static_cast<std::uint64_t>(c));
  const auto found = e.memo.find(e.key);
  if (found != e.memo.end()) return found->second;
  if (e.memo.size() >= kMemoLimit) e.memo.clear();

  e.start.clear();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (hasBit(e.key, static_cast<int>(i))) e.start.push_back(members[i]);
  }
  Bits inside(wordsFor(members.size()), 0);
  if (coveredBySingles(e, members)) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      setBit(inside, static_cast<int>(i));
    }
  } else {
    ++e.closuresRun;
    const bool saturated =
        computeClosure(e.table, e.scratch, e.start, &members, &e.saturating);
    for (std::size_t i = 0; i < members.size(); ++i) {
      const int a = members[i];
      const int bit = static_cast<int>(i);
      if (saturated ? hasBit(e.key, bit) || e.produced[a]
                    : reached(e.scratch, a)) {
        setBit(inside, bit);
      }
    }
  }
  return e.memo.emplace(e.key, std::move(inside)).first->second;
}

// Returns true when some single component holds both sides of dependency d:
// the closure of the left side, which d itself extends by the right side,
// then reaches the right side inside that component.
bool insideOneComponent(const Engine& e, int d) {
  const DependencyTable& t = e.table;
  const int some = t.rights[t.rightBegin[d]];
  for (int i = e.holderBegin[some]; i < e.holderBegin[some + 1]; ++i) {
    const std::vector<int>& members = e.members[e.holders[i]];
    const auto holds = [&](int a) {
      return std::binary_search(members.begin(), members.end(), a);
    };
    bool all = true;
    for (int j = t.leftBegin[d]; all && j < t.leftBegin[d + 1]; ++j) {
      all = holds(t.lefts[j]);
    }
    for (int j = t.rightBegin[d]; all && j < t.rightBegin[d + 1]; ++j) {
      all = holds(t.rights[j]);
    }
    if (all) return true;
  }
  return false;
}

// Grows the reach of dependency d from its left side until it holds the
// right side or, when it never does, to its final value. Returns true when it
// holds the right side.
bool reaches(Engine& e, int d) {
  if (++e.epoch == 0) {
    std::fill(e.reachStamp.begin(), e.reachStamp.end(), 0u);
    std::fill(e.rightStamp.begin(), e.rightStamp.end(), 0u);
    std::fill(e.holdsRightStamp.begin(), e.holdsRightStamp.end(), 0u);
    e.epoch = 1;
  }
  const DependencyTable& t = e.table;
  e.reach.clear();
  e.rightMissing = t.rightBegin[d + 1] - t.rightBegin[d];
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int a = t.rights[i];
    e.rightStamp[a] = e.epoch;
    for (int j = e.holderBegin[a]; j < e.holderBegin[a + 1]; ++j) {
      e.holdsRightStamp[e.holders[j]] = e.epoch;
    }
  }
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    addToReach(e, t.lefts[i]);
  }
  if (e.rightMissing > 0 && insideOneComponent(e, d)) e.rightMissing = 0;
  if (e.rightMissing > 0) {
    for (int a : e.fromNothing) addToReach(e, a);
    while (e.rightMissing > 0 &&
           !(e.pendingFirst.empty() && e.pending.empty())) {
      std::vector<int>& from =
          e.pendingFirst.empty() ? e.pending : e.pendingFirst;
      const int c = from.back();
      from.pop_back();
      e.queued[c] = 0;
      const Bits& inside = insideClosure(e, c);
      forEachBit(inside, [&](int i) { addToReach(e, e.members[c][i]); });
    }
  }
  for (int c : e.pending) e.queued[c] = 0;
  for (int c : e.pendingFirst) e.queued[c] = 0;
  e.pending.clear();
  e.pendingFirst.clear();
  return e.rightMissing == 0;
}

}  // namespace

std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly) {
  std::vector<Loss> losses;
  if (dependencies.empty()) return losses;
  Engine engine;
  build(engine, decomposition, dependencies);
  int d = 0;
  for (const Dependency& dependency : dependencies) {
    if (!reaches(engine, d++)) {
      std::sort(engine.reach.begin(), engine.reach.end());
      losses.push_back({dependency, namesOf(engine.index, engine.reach)});
      if (firstOnly) break;
    }
  }
  return losses;
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  return lostDependencies(decomposition, dependencies, true).empty();
}

}  // namespace fdkeeper
