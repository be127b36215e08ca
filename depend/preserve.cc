#include "depend/preserve.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

namespace {

// The reach of X is the least superset of X that every component R leaves
// unchanged, R adding closure(reach & R) & R. Growing it from X in any order
// ends at that same set, so the engine revisits a component only when its
// part of the reach has grown, and remembers each component's answer.

struct MemoKeyHash {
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

// Everything built once per call and shared by the dependencies it examines.
struct Engine {
  AttributeIndex index;
  DependencyTable table;
  ClosureScratch scratch;
  std::vector<Bits> components;
  // Component c holds attribute a when c is in
  // holders[holderBegin[a] .. holderBegin[a + 1]).
  std::vector<int> holderBegin, holders;
  // What every component adds to any reach: the closure of the empty set
  // inside the components, nonempty only with dependencies of empty left side.
  Bits fromNothing;
  // Key: the reach inside a component, then the component's position; value:
  // the part inside that component of the closure of the key.
  std::unordered_map<Bits, Bits, MemoKeyHash> memo;
  Bits key, closure;
  std::vector<int> pending;
  std::vector<char> queued;
};

void build(Engine& engine, const Decomposition& decomposition,
           const DependencySet& dependencies) {
  engine.index = indexAttributes(dependencies, decomposition);
  engine.table = tabulate(engine.index, dependencies);
  const std::size_t attributes = engine.index.names.size();
  engine.holderBegin.assign(attributes + 1, 0);
  for (const AttributeSet& component : decomposition) {
    engine.components.push_back(toBits(engine.index, component));
    forEachBit(engine.components.back(),
               [&](int a) { ++engine.holderBegin[a + 1]; });
  }
  for (std::size_t a = 0; a < attributes; ++a) {
    engine.holderBegin[a + 1] += engine.holderBegin[a];
  }
  engine.holders.resize(engine.holderBegin.back());
  std::vector<int> next(engine.holderBegin.begin(),
                        engine.holderBegin.end() - 1);
  for (std::size_t c = 0; c < engine.components.size(); ++c) {
    forEachBit(engine.components[c],
               [&](int a) { engine.holders[next[a]++] = static_cast<int>(c); });
  }

  Bits covered = noBits(engine.index);
  for (const Bits& component : engine.components) {
    for (std::size_t w = 0; w < covered.size(); ++w) covered[w] |= component[w];
  }
  engine.fromNothing = noBits(engine.index);
  close(engine.table, engine.scratch, engine.fromNothing, nullptr);
  for (std::size_t w = 0; w < covered.size(); ++w) {
    engine.fromNothing[w] &= covered[w];
  }
  engine.queued.assign(engine.components.size(), 0);
  engine.key.reserve(covered.size() + 1);
}

void enqueueHolders(Engine& engine, int a) {
  for (int i = engine.holderBegin[a]; i < engine.holderBegin[a + 1]; ++i) {
    const int c = engine.holders[i];
    if (!engine.queued[c]) {
      engine.queued[c] = 1;
      engine.pending.push_back(c);
    }
  }
}

// Returns closure(reach & component) & component, from the memo when it has
// been asked before.
const Bits& insideClosure(Engine& engine, const Bits& reach, int c) {
  const Bits& component = engine.components[c];
  engine.key.resize(reach.size());
  for (std::size_t w = 0; w < reach.size(); ++w) {
    engine.key[w] = reach[w] & component[w];
  }
  engine.key.push_back(static_cast<std::uint64_t>(c));
  const auto found = engine.memo.find(engine.key);
  if (found != engine.memo.end()) return found->second;
  engine.closure.assign(engine.key.begin(), engine.key.end() - 1);
  close(engine.table, engine.scratch, engine.closure, &component);
  for (std::size_t w = 0; w < reach.size(); ++w) {
    engine.closure[w] &= component[w];
  }
  return engine.memo.emplace(engine.key, engine.closure).first->second;
}

// Returns true when some single component holds both sides: the closure of
// the left side then reaches the right side inside that component at once.
bool insideOneComponent(const Engine& engine, const Bits& both, int some) {
  for (int i = engine.holderBegin[some]; i < engine.holderBegin[some + 1];
       ++i) {
    if (within(both, engine.components[engine.holders[i]])) return true;
  }
  return false;
}

// Grows reach from the left side until it holds right or, when it never
// does, to its final value. Returns true when it holds right.
bool reaches(Engine& engine, Bits& reach, const Bits& right) {
  if (within(right, reach)) return true;
  Bits both = reach;
  int someRight = -1;
  for (std::size_t w = 0; w < both.size(); ++w) {
    both[w] |= right[w];
    if (someRight < 0 && right[w] != 0) {
      someRight = static_cast<int>(w * 64) + __builtin_ctzll(right[w]);
    }
  }
  if (insideOneComponent(engine, both, someRight)) return true;

  for (std::size_t w = 0; w < reach.size(); ++w) {
    reach[w] |= engine.fromNothing[w];
  }
  forEachBit(reach, [&](int a) { enqueueHolders(engine, a); });
  bool done = within(right, reach);
  while (!engine.pending.empty() && !done) {
    const int c = engine.pending.back();
    engine.pending.pop_back();
    engine.queued[c] = 0;
    const Bits& inside = insideClosure(engine, reach, c);
    for (std::size_t w = 0; w < reach.size(); ++w) {
      const std::uint64_t fresh = inside[w] & ~reach[w];
      if (fresh == 0) continue;
      reach[w] |= fresh;
      forEachBitOfWord(fresh, w, [&](int a) { enqueueHolders(engine, a); });
    }
    done = within(right, reach);
  }
  for (int c : engine.pending) engine.queued[c] = 0;
  engine.pending.clear();
  return done;
}

}  // namespace

std::vector<Loss> lostDependencies(const Decomposition& decomposition,
                                   const DependencySet& dependencies,
                                   bool firstOnly) {
  std::vector<Loss> losses;
  if (dependencies.empty()) return losses;
  Engine engine;
  build(engine, decomposition, dependencies);
  const DependencyTable& table = engine.table;
  int d = 0;
  for (const Dependency& dependency : dependencies) {
    Bits reach = noBits(engine.index);
    Bits right = reach;
    for (int i = table.leftBegin[d]; i < table.leftBegin[d + 1]; ++i) {
      setBit(reach, table.lefts[i]);
    }
    for (int i = table.rightBegin[d]; i < table.rightBegin[d + 1]; ++i) {
      setBit(right, table.rights[i]);
    }
    ++d;
    if (reaches(engine, reach, right)) continue;
    losses.push_back({dependency, toSet(engine.index, reach)});
    if (firstOnly) break;
  }
  return losses;
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  return lostDependencies(decomposition, dependencies, true).empty();
}

}  // namespace fdkeeper
