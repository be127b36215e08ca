#include "depend/masked_reach.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "depend/closure.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

namespace {

// Returns for each name below attributes a name of the same closure: the
// first of its strongly linked set under the dependencies with one name on
// the left, each leading from that name to those of its right side (a
// closure holds the closure of every name it reaches so). Tarjan's search
// without recursion: O(attributes + size of the table).
std::vector<int> sharedClosures(const DependencyTable& t,
                                std::size_t attributes) {
  const int count = static_cast<int>(attributes);
  std::vector<int> order(attributes, -1), low(attributes, 0);
  std::vector<int> sharer(attributes, -1), stack, path;
  // Per name on the path: the next of its users and of its right side.
  std::vector<int> nextUser(attributes, 0), nextRight(attributes, -1);
  int counter = 0;
  const auto enter = [&](int a) {
    order[a] = low[a] = counter++;
    nextUser[a] = t.userBegin[a];
    nextRight[a] = -1;
    stack.push_back(a);
    path.push_back(a);
  };
  // Returns the next name a leads to, or -1 when none is left.
  const auto step = [&](int a) {
    for (;;) {
      if (nextRight[a] >= 0) {
        const int d = t.users[nextUser[a]];
        if (nextRight[a] < t.rightBegin[d + 1]) return t.rights[nextRight[a]++];
        nextRight[a] = -1;
        ++nextUser[a];
      }
      while (nextUser[a] < t.userBegin[a + 1] &&
             t.leftBegin[t.users[nextUser[a]] + 1] -
                     t.leftBegin[t.users[nextUser[a]]] !=
                 1) {
        ++nextUser[a];
      }
      if (nextUser[a] >= t.userBegin[a + 1]) return -1;
      nextRight[a] = t.rightBegin[t.users[nextUser[a]]];
    }
  };
  for (int root = 0; root < count; ++root) {
    if (order[root] >= 0) continue;
    enter(root);
    while (!path.empty()) {
      const int a = path.back();
      const int b = step(a);
      if (b >= 0) {
        if (order[b] < 0) {
          enter(b);
        } else if (sharer[b] < 0) {
          low[a] = std::min(low[a], order[b]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[a]);
      if (low[a] != order[a]) continue;
      int member = -1;
      do {
        member = stack.back();
        stack.pop_back();
        sharer[member] = a;
      } while (member != a);
    }
  }
  return sharer;
}

}  // namespace

const Bits& makeClosureOfName(NameClosures& names, Reach& reach, int a) {
  if (names.sharer.empty()) {
    names.sharer = sharedClosures(tableOf(reach), indexOf(reach).names.size());
  }
  Bits& bits = names.closures[names.sharer[a]];
  if (bits.empty()) {
    bits.assign(wordsFor(names.closures.size()), 0);
    ClosureScratch& scratch = scratchOf(reach);
    computeClosure(tableOf(reach), scratch, {a}, nullptr);
    for (int b : scratch.reached) setBit(bits, b);
  }
  return bits;
}

// Returns the engine's components as masked tables, or an empty one when
// too many components are wide or the closures of single names are not
// kept.
MaskReach maskReachOf(const Reach& reach, bool singlesKept) {
  MaskReach masks;
  const std::vector<std::vector<int>>& all = componentsOf(reach);
  if (!singlesKept) return masks;
  std::size_t wide = 0;
  for (const std::vector<int>& members : all) {
    wide += members.size() > kWidestMasked ? 1 : 0;
  }
  if (wide > kMostWide) return masks;
  masks.begin.reserve(all.size());
  std::size_t at = 0;
  for (const std::vector<int>& members : all) {
    const bool tabled = members.size() <= kWidestTabled;
    masks.begin.push_back(tabled ? static_cast<int>(at)
                          : members.size() <= kWidestMasked ? -2
                                                            : -1);
    if (tabled) at += std::size_t{1} << members.size();
    masks.hashBudget += members.size();
  }
  masks.answers.assign(at, -1);
  masks.waits.assign(all.size(), 0);
  const std::size_t names = indexOf(reach).names.size();
  masks.in.assign(names, 0);
  masks.wanted.assign(names, 0);
  masks.via.assign(names, -1);
  masks.viaMask.assign(names, 0);
  masks.used.assign(all.size(), 0);
  masks.present.assign(all.size(), 1);
  masks.holderBegin.assign(1, 0);
  for (std::size_t a = 0; a < names; ++a) {
    const auto [first, last] = holdersOf(reach, static_cast<int>(a));
    masks.holders.insert(masks.holders.end(), first, last);
    masks.holderBegin.push_back(static_cast<int>(masks.holders.size()));
  }
  return masks;
}

// The holders of name a, as holdersOf, from masks.
std::pair<const int*, const int*> holdersIn(const MaskReach& masks, int a) {
  return {masks.holders.data() + masks.holderBegin[a],
          masks.holders.data() + masks.holderBegin[a + 1]};
}

// Returns the names of component c in the closure of its names in mask.
std::uint32_t maskAnswer(MaskReach& masks, NameClosures& names, Reach& reach,
                         int c, std::uint32_t mask) {
  const bool tabled = masks.begin[c] >= 0;
  const std::uint64_t key = static_cast<std::uint64_t>(c) << 32 | mask;
  if (tabled) {
    const std::int16_t answer = masks.answers[masks.begin[c] + mask];
    if (answer >= 0) return static_cast<std::uint32_t>(answer);
  } else {
    const auto known = masks.hashed.find(key);
    if (known != masks.hashed.end()) return known->second;
  }
  const std::vector<int>& members = componentsOf(reach)[c];
  const std::uint32_t full =
      static_cast<std::uint32_t>((std::uint64_t{1} << members.size()) - 1);
  std::uint32_t found = mask;
  for (std::size_t i = 0; i < members.size() && found != full; ++i) {
    if (!(mask >> i & 1)) continue;
    const Bits& bits = closureOfName(names, reach, members[i]);
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (hasBit(bits, members[j])) found |= std::uint32_t{1} << j;
    }
  }
  // One name's closure is the whole answer, and so is the whole component.
  if (found != full && __builtin_popcount(mask) > 1) {
    masks.from.clear();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (mask >> i & 1) masks.from.push_back(members[i]);
    }
    ClosureScratch& scratch = scratchOf(reach);
    computeClosure(tableOf(reach), scratch, masks.from, &members);
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (reached(scratch, members[j])) found |= std::uint32_t{1} << j;
    }
  }
  if (tabled) {
    masks.answers[masks.begin[c] + mask] = static_cast<std::int16_t>(found);
  } else {
    if (masks.hashed.size() >= masks.hashBudget) masks.hashed.clear();
    masks.hashed.emplace(key, found);
  }
  return found;
}

// Returns true when the reach of [from, to) through the present components
// comes to hold every name of [goal, goalEnd); it stops there.
bool maskReaches(MaskReach& masks, NameClosures& names, Reach& reach,
                 const int* from, const int* to, const int* goal,
                 const int* goalEnd) {
  if (++masks.epoch == 0) {
    std::fill(masks.in.begin(), masks.in.end(), 0u);
    std::fill(masks.wanted.begin(), masks.wanted.end(), 0u);
    masks.epoch = 1;
  }
  const unsigned epoch = masks.epoch;
  std::ptrdiff_t missing = 0;
  for (const int* y = goal; y != goalEnd; ++y) {
    if (masks.wanted[*y] != epoch) ++missing;
    masks.wanted[*y] = epoch;
  }
  masks.queue.clear();
  for (const int* x = from; x != to; ++x) {
    if (masks.in[*x] == epoch) continue;
    masks.in[*x] = epoch;
    masks.via[*x] = -1;
    masks.queue.push_back(*x);
    if (masks.wanted[*x] == epoch) --missing;
  }
  if (missing == 0) return true;
  const std::vector<std::vector<int>>& all = componentsOf(reach);
  const auto join = [&](int b, int c, std::uint32_t mask) {
    masks.in[b] = epoch;
    masks.via[b] = c;
    masks.viaMask[b] = mask;
    masks.queue.push_back(b);
    return masks.wanted[b] == epoch && --missing == 0;
  };
  bool found = false;
  std::size_t next = 0;
  while (!found) {
    for (; !found && next < masks.queue.size(); ++next) {
      const auto [first, last] = holdersIn(masks, masks.queue[next]);
      for (const int* c = first; !found && c != last; ++c) {
        if (!masks.present[*c]) continue;
        if (masks.begin[*c] == -1) {
          if (!masks.waits[*c]) masks.waiting.push_back(*c);
          masks.waits[*c] = 1;
          continue;
        }
        const std::vector<int>& members = all[*c];
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
          if (masks.in[members[i]] == epoch) mask |= std::uint32_t{1} << i;
        }
        const std::uint32_t gained =
            maskAnswer(masks, names, reach, *c, mask) & ~mask;
        for (std::size_t j = 0; !found && j < members.size(); ++j) {
          if (gained >> j & 1) found = join(members[j], *c, mask);
        }
      }
    }
    if (found || masks.waiting.empty()) break;
    // A name that a wide component brings has no mask to tell its way.
    for (std::size_t i = 0; i < masks.waiting.size(); ++i) {
      const int c = masks.waiting[i];
      masks.waits[c] = 0;
      if (found) continue;
      masks.from.clear();
      for (int a : all[c]) {
        if (masks.in[a] == epoch) masks.from.push_back(a);
      }
      ClosureScratch& scratch = scratchOf(reach);
      computeClosure(tableOf(reach), scratch, masks.from, &all[c]);
      for (int b : all[c]) {
        if (!found && masks.in[b] != epoch && reached(scratch, b)) {
          found = join(b, c, 0);
        }
      }
    }
    masks.waiting.clear();
  }
  for (int c : masks.waiting) masks.waits[c] = 0;
  masks.waiting.clear();
  return found;
}

// The most names a proof that a name stays out of a reach may set apart.
constexpr std::size_t kWidestOutside = 16;  // see staysOut

// Returns true when name y can never join the reach of [from, to) through
// the present components: a set U of names holding y and none of the start,
// such that no present component meeting U lets a name of U in from its
// names outside U. The names outside U are then closed under every
// component and hold the reach. U grows from y: a component that could let
// a name of U in puts its other names in U, up to kWidestOutside names;
// false means maybe. It carries dense random input, whose kept components
// fail their test at the reach of a left side that meets nearly all 1,000
// names but the right side (--repair on dense-5000: 2.1e8 instructions,
// 2.3e8 without).
bool staysOut(MaskReach& masks, NameClosures& names, Reach& reach,
              const int* from, const int* to, int y) {
  if (++masks.epoch == 0) {
    std::fill(masks.in.begin(), masks.in.end(), 0u);
    std::fill(masks.wanted.begin(), masks.wanted.end(), 0u);
    masks.epoch = 1;
  }
  const unsigned epoch = masks.epoch;
  for (const int* x = from; x != to; ++x) masks.in[*x] = epoch;
  if (masks.in[y] == epoch) return false;
  std::vector<int>& outside = masks.queue;
  outside.assign(1, y);
  masks.wanted[y] = epoch;
  const std::vector<std::vector<int>>& all = componentsOf(reach);
  for (std::size_t next = 0; next < outside.size(); ++next) {
    const auto [first, last] = holdersIn(masks, outside[next]);
    for (const int* c = first; c != last; ++c) {
      if (!masks.present[*c]) continue;
      if (masks.begin[*c] == -1) return false;
      const std::vector<int>& members = all[*c];
      std::uint32_t rest = 0;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (masks.wanted[members[i]] != epoch) rest |= std::uint32_t{1} << i;
      }
      if ((maskAnswer(masks, names, reach, *c, rest) & ~rest) == 0) continue;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (!(rest >> i & 1)) continue;
        const int b = members[i];
        if (masks.in[b] == epoch || outside.size() == kWidestOutside) {
          return false;
        }
        masks.wanted[b] = epoch;
        outside.push_back(b);
      }
    }
  }
  return true;
}

// Sets components to the components, ascending, through which the latest
// maskReaches, having returned true, brought the names of [goal, goalEnd):
// the same steps bring them there while those stay. Returns false when a
// wide component brought one of them, whose steps are not kept.
bool maskSupport(MaskReach& masks, const Reach& reach, const int* goal,
                 const int* goalEnd, std::vector<int>& components) {
  components.clear();
  const unsigned epoch = masks.epoch;
  // A name of the reach is looked at once: its mark leaves the goal's epoch.
  masks.stack.assign(goal, goalEnd);
  while (!masks.stack.empty()) {
    const int a = masks.stack.back();
    masks.stack.pop_back();
    if (masks.in[a] != epoch) continue;
    masks.in[a] = epoch - 1;
    const int c = masks.via[a];
    if (c < 0) continue;
    if (masks.begin[c] == -1) return false;
    if (masks.used[c] != epoch) {
      masks.used[c] = epoch;
      components.push_back(c);
    }
    const std::vector<int>& members = componentsOf(reach)[c];
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (masks.viaMask[a] >> i & 1) masks.stack.push_back(members[i]);
    }
  }
  std::sort(components.begin(), components.end());
  return true;
}

}  // namespace fdkeeper
