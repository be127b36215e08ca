#include "depend/repair_drops.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/masked_reach.h"
#include "depend/preserve.h"

namespace fdkeeper {

namespace {

// Components up to this many names may be shown to give nothing new, one
// closure and one reach for each set of their names.
constexpr std::size_t kWidestShaken = 6;

// Components up to this many names tell which of their names they can let
// into a reach; wider ones are taken to let in every name.
constexpr std::size_t kWidestTold = 8;

// Per name, the epoch of the latest search that reached it forward, and
// backward.
struct PathMarks {
  std::vector<unsigned> forward, backward;
  unsigned epoch = 0;
};

// Moves the epoch on, clearing the marks when it wraps.
void nextEpoch(PathMarks& marks) {
  if (++marks.epoch != 0) return;
  std::fill(marks.forward.begin(), marks.forward.end(), 0u);
  std::fill(marks.backward.begin(), marks.backward.end(), 0u);
  marks.epoch = 1;
}

// Up to this many names, the closures of single names are kept as bits for
// the paths that show a group kept before its reach (2 MB at most).
constexpr std::size_t kMemoNames = 4096;

// Components up to this many names take part in those paths: a step
// through a wider one would cost a closure for each of its names.
constexpr std::size_t kWidestLinked = 16;

// What tells, before a reach, that a name can never join the reach of a
// left side X once some components are gone: a name A enters only through
// a present component R holding it whose closure of its part of the reach
// holds A. That part lies within R without A, and within X and the names on
// some right side, as nothing else ever joins a reach; so R can let A in
// only when A follows from (R - A) & (X + derived). The verdict without X
// is kept per member of each component, and per name the number of
// components still there that let it in so. It carries the ladder and the
// fan, whose kept components all fail their drop test so, each otherwise
// after a reach of thousands of names (--repair on ladder-5000: 62 ms, 3.8 s
// without; fan-2000: 42 ms, 0.56 s without).
struct Entries {
  const std::vector<char>& derived;
  // Per member of a component of at most kWidestTold names, in order, at
  // lets[letsBegin[c] + i]: -1 unknown, else whether the member follows
  // from the component's other derived names. Flat, as a vector per
  // component would cost its 24 bytes even where no verdict is asked.
  std::vector<int> letsBegin;
  std::vector<signed char> lets;
  std::vector<int> open;      // per name: -1 unknown, else the count
  std::vector<char> dropped;  // per component: left out for good
  // Closures of single names, by (name << 32 | goal): the components of a
  // family often meet a name's other holders in one derived name alone.
  std::unordered_map<std::uint64_t, bool> single;
  std::vector<int> from, goal;
  // Per name, up to kMemoNames names: its closure alone as bits, once made,
  // shared with the paths that show a group kept before its reach. The
  // union over the names a member may follow from settles most verdicts on
  // dense random input (--repair on dense-5000: 4.4e8 instructions, 4.7e8
  // without).
  // Names that dependencies of one name on the left lead to one another
  // share one closure; on dense random input 897 of the 1,000 names do
  // (--repair on dense-5000: 3.9e8 instructions, 4.8e8 each name with its
  // own).
  NameClosures names;
};

bool letsIn(Entries& entries, Reach& reach, int c, int a) {
  const std::vector<int>& members = componentsOf(reach)[c];
  const auto at = static_cast<std::size_t>(
      std::lower_bound(members.begin(), members.end(), a) - members.begin());
  // A wide component could cost more closures than the reach they save.
  if (members.size() > kWidestTold) return true;
  signed char& verdict = entries.lets[entries.letsBegin[c] + at];
  if (verdict >= 0) return verdict != 0;
  entries.from.clear();
  for (int b : members) {
    if (b != a && entries.derived[b]) entries.from.push_back(b);
  }
  if (!entries.names.closures.empty()) {
    // Only closures already made: making one costs more than the closure
    // that stops at a (fan-2000: 2.7e8 instructions making them, 2.5e8).
    bool in = false, all = true;
    for (int b : entries.from) {
      const Bits* bits = madeClosure(entries.names, b);
      all = all && bits != nullptr;
      in = in || (bits != nullptr && hasBit(*bits, a));
    }
    // One name's closure is the whole answer.
    if (in || (all && entries.from.size() == 1)) {
      verdict = in ? 1 : 0;
      return in;
    }
  }
  entries.goal.assign(1, a);
  const auto closes = [&] {
    computeClosure(tableOf(reach), scratchOf(reach), entries.from,
                   &entries.goal);
    return reached(scratchOf(reach), a);
  };
  bool in = false;
  if (entries.from.size() == 1) {
    const std::uint64_t key = static_cast<std::uint64_t>(entries.from[0])
                                  << 32 |
                              static_cast<std::uint32_t>(a);
    const auto found = entries.single.find(key);
    if (found != entries.single.end()) {
      in = found->second;
    } else {
      in = closes();
      entries.single.emplace(key, in);
    }
  } else {
    in = closes();
  }
  verdict = in ? 1 : 0;
  return in;
}

// Returns false when name a can never join the reach of left through the
// components there but tested; true means maybe.
bool mayEnter(Entries& entries, Reach& reach, int tested, int a,
              const int* left, const int* leftEnd) {
  int& open = entries.open[a];
  const auto [first, last] = holdersOf(reach, a);
  if (open < 0) {
    open = 0;
    for (const int* c = first; c != last; ++c) {
      if (!entries.dropped[*c] && letsIn(entries, reach, *c, a)) ++open;
    }
  }
  const std::vector<int>& out = componentsOf(reach)[tested];
  const bool testedHolds = std::binary_search(out.begin(), out.end(), a);
  if (open - (testedHolds && letsIn(entries, reach, tested, a) ? 1 : 0) > 0) {
    return true;
  }
  // A name of left on no right side may still let a in through a holder of
  // both, found among the fewer holders: those of a, or those of the names.
  std::ptrdiff_t others = 0;
  for (const int* b = left; b != leftEnd; ++b) {
    if (entries.derived[*b]) continue;
    const auto [from, to] = holdersOf(reach, *b);
    others += to - from;
  }
  const auto usable = [&](int c) { return c != tested && !entries.dropped[c]; };
  const auto holds = [&](int c, int b) {
    const std::vector<int>& members = componentsOf(reach)[c];
    return std::binary_search(members.begin(), members.end(), b);
  };
  if (last - first <= others) {
    for (const int* c = first; c != last; ++c) {
      if (!usable(*c)) continue;
      for (const int* b = left; b != leftEnd; ++b) {
        if (!entries.derived[*b] && holds(*c, *b)) return true;
      }
    }
    return false;
  }
  for (const int* b = left; b != leftEnd; ++b) {
    if (entries.derived[*b]) continue;
    const auto [from, to] = holdersOf(reach, *b);
    for (const int* c = from; c != to; ++c) {
      if (usable(*c) && holds(*c, a)) return true;
    }
  }
  return false;
}

// Leaves component c out for good.
void dropFor(Entries& entries, Reach& reach, int c) {
  entries.dropped[c] = 1;
  for (int a : componentsOf(reach)[c]) {
    if (entries.open[a] > 0 && letsIn(entries, reach, c, a)) {
      --entries.open[a];
    }
  }
}

// Returns true when the components present keep every answer that component
// c gave: for each set S of its names, the names of c in the closure of S
// join the reach of S without c. Then the reach of any start is the same
// without c: the reach without c is closed under c too, since c's part of it
// is such an S, whose answer lies within the reach of S, itself within that
// reach. So every group that was preserved stays so, and no group needs a
// reach of its own. It carries the families whose dropped components leave
// many groups without a home, whose reaches would run again at every later
// test (--repair on cycle-2048: 38 ms, 0.61 s without; dense-5000: 0.21 s,
// 0.92 s without).
// The sets holding the names of held, a set whose reach without c is known
// to hold all of c, are skipped.
// Reaches tells whether the reach of its first argument holds the second;
// answer, given the mask of a set of c's names, returns the mask of those in
// its closure, or -1 when it does not keep them.
template <typename Reaches, typename Answer>
bool givesNothingNew(Reach& reach, int c, const std::vector<int>& held,
                     std::vector<int>& start, std::vector<int>& goal,
                     const Reaches& reaches, const Answer& answer) {
  const std::vector<int>& members = componentsOf(reach)[c];
  const std::size_t subsets = std::size_t{1} << members.size();
  std::size_t skip = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (std::binary_search(held.begin(), held.end(), members[i])) {
      skip |= std::size_t{1} << i;
    }
  }
  for (std::size_t mask = 0; mask < subsets; ++mask) {
    if (!held.empty() && (mask & skip) == skip) continue;
    start.clear();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (mask >> i & 1) start.push_back(members[i]);
    }
    goal.clear();
    // Kept answers spare a closure for each set (--repair on dense-5000:
    // 2.1e8 instructions, 2.3e8 without; cycle-2048: 1.4e8, 1.6e8).
    const std::int64_t known = answer(mask);
    if (known >= 0) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (!(mask >> i & 1) && (known >> i & 1)) goal.push_back(members[i]);
      }
    } else {
      ClosureScratch& scratch = scratchOf(reach);
      computeClosure(tableOf(reach), scratch, start, &members);
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (!(mask >> i & 1) && reached(scratch, members[i])) {
          goal.push_back(members[i]);
        }
      }
    }
    if (!goal.empty() && !reaches(start, goal)) return false;
  }
  return true;
}

}  // namespace

void dropUnneeded(Reach& reach, const DependencyTable& cover,
                  const std::vector<LostGroup>& lost, std::vector<Added>& added,
                  int witness, const std::vector<char>& derived,
                  const std::vector<int>& parts) {
  const std::size_t attributes = indexOf(reach).names.size();
  // An added component goes when the rest still preserves the cover and
  // holds a key. Both only fail more with fewer components, and components
  // only go, so one kept once would be kept at every later pass: a single
  // pass in ascending order gives what passes until none goes give.
  //
  // Most are kept, and the group that named one, lost without it, tells so
  // at the cost of one reach; dropping one can let another go. A group
  // with a present home other than the one tested is preserved by it, so
  // only the groups whose homes are all gone, and those whose last home is
  // the one tested, need a reach. The witness, a component whose closure
  // holds the schema, still does after any drop but its own.
  const std::vector<std::vector<int>>& all = componentsOf(reach);
  std::vector<int> homes(lost.size(), 0), homeless;
  // Per component, the groups it is a home of, ascending:
  // homeTo[homeBegin[c] .. homeBegin[c + 1]).
  std::vector<int> homeBegin, homeTo;
  std::vector<int> homeOf, homeGroup;  // per (home, group), by group
  for (std::size_t g = 0; g < lost.size(); ++g) {
    const std::vector<int>& names = lost[g].names;
    const auto held = [&](int a) {
      const auto [from, to] = holdersOf(reach, a);
      return to - from;
    };
    const auto [from, to] = holdersOf(
        reach, *std::min_element(names.begin(), names.end(), [&](int x, int y) {
          return held(x) < held(y);
        }));
    // A holder far wider than the group is searched name by name: the
    // component of every detour name of the ladder holds a name of
    // thousands of groups (--repair on ladderv-5000: 2.3e8 instructions,
    // 5.0e8 merging).
    const auto holdsAll = [&](const std::vector<int>& members) {
      if (members.size() <= 16 * names.size()) {
        return std::includes(members.begin(), members.end(), names.begin(),
                             names.end());
      }
      return std::all_of(names.begin(), names.end(), [&](int a) {
        return std::binary_search(members.begin(), members.end(), a);
      });
    };
    for (const int* c = from; c != to; ++c) {
      if (holdsAll(all[*c])) {
        ++homes[g];
        homeOf.push_back(*c);
        homeGroup.push_back(static_cast<int>(g));
      }
    }
    if (homes[g] == 0) homeless.push_back(static_cast<int>(g));
  }
  indexByOneKey(all.size(), homeOf, homeBegin, homeTo);
  for (int& i : homeTo) i = homeGroup[i];
  std::vector<int>().swap(homeOf);
  std::vector<int>().swap(homeGroup);
  std::vector<int> letsBegin(all.size() + 1, 0);
  for (std::size_t c = 0; c < all.size(); ++c) {
    const std::size_t told = all[c].size() <= kWidestTold ? all[c].size() : 0;
    letsBegin[c + 1] = letsBegin[c] + static_cast<int>(told);
  }
  const auto verdicts = static_cast<std::size_t>(letsBegin.back());
  Entries entries{
      derived,
      std::move(letsBegin),
      std::vector<signed char>(verdicts, -1),
      std::vector<int>(attributes, -1),
      std::vector<char>(all.size(), 0),
      {},
      {},
      {},
      {std::vector<Bits>(attributes <= kMemoNames ? attributes : 0), {}}};
  // Per group found preserved: the components its reach came through
  // (supportOf), while all of them stay. The same steps preserve it at the
  // test of any other component, with no reach of its own. A drop of one
  // of them unmakes it. They stay within the size of the cover. They carry
  // the families whose components go only after every group without a home
  // has been asked again (--repair on page-10000: 4.4e8 instructions, 5.7e8
  // without; dense-5000: 7.6e8, 8.4e8 without).
  std::vector<std::vector<int>> drawn(lost.size());
  std::vector<std::vector<int>> drawnBy(all.size());  // per component
  std::size_t drawnSize = 0;
  const std::size_t drawnBudget = cover.lefts.size() + cover.rights.size();
  std::vector<int> through;
  // Without empty left sides a component adds nothing to a reach it does
  // not meet.
  MaskReach masks = maskReachOf(
      reach, !entries.names.closures.empty() && cover.unconditional.empty());
  const bool masked = !masks.begin.empty();
  if (!masked) noteSources(reach);
  const auto keptWithout = [&](int g, int c) {
    return !drawn[g].empty() &&
           !std::binary_search(drawn[g].begin(), drawn[g].end(), c);
  };
  // A quick proof that a group keeps without the one tested, before its
  // reach: a present component holding a name a of a reach adds to it its
  // members in the closure of a alone. So a path from the left side to a
  // name, each step from a to such a member, shows the name in the reach.
  // Two searches, forward from the left side and backward from the name,
  // meet within a few steps where a reach would run through most of the
  // schema first. It carries dense random input, whose groups without a
  // home are asked again at many tests (--repair on dense-5000: 1.9e8
  // instructions, 4.2e8 without; cycle-2048: 1.3e8, 1.4e8). The closures of
  // single names are kept as bits, up to kMemoNames names; a search reads
  // the closure of a name ahead once for all its holders (dense-5000: 1.9e8,
  // 2.1e8 asking it for each member).
  const bool linking = !entries.names.closures.empty();
  const auto closureOf = [&](int a) -> const Bits& {
    return closureOfName(entries.names, reach, a);
  };
  PathMarks marks{std::vector<unsigned>(linking ? attributes : 0, 0),
                  std::vector<unsigned>(linking ? attributes : 0, 0), 0};
  std::vector<unsigned>& forward = marks.forward;
  std::vector<unsigned>& backward = marks.backward;
  std::vector<int> front, back, next;
  // Returns true when a path leads from the names [from, to) to y.
  const auto pathTo = [&](const int* from, const int* to, int y) {
    nextEpoch(marks);
    const unsigned seen = marks.epoch;
    front.assign(from, to);
    for (int a : front) forward[a] = seen;
    back.assign(1, y);
    backward[y] = seen;
    while (!front.empty() && !back.empty()) {
      next.clear();
      const bool ahead = front.size() <= back.size();
      for (int a : ahead ? front : back) {
        // The closure of a, asked for every name of its holders ahead.
        const Bits* closureA = nullptr;
        const auto gives = [&](int b) {
          if (closureA == nullptr) closureA = &closureOf(a);
          return hasBit(*closureA, b);
        };
        const auto takes = [&](int b) {
          const Bits* made = madeClosure(entries.names, b);
          return hasBit(made != nullptr ? *made : closureOf(b), a);
        };
        const auto [first, last] =
            masked ? holdersIn(masks, a) : holdersOf(reach, a);
        for (const int* c = first; c != last; ++c) {
          if (all[*c].size() > kWidestLinked ||
              !(masked ? masks.present[*c] != 0 : isPresent(reach, *c))) {
            continue;
          }
          for (int b : all[*c]) {
            if (ahead) {
              if (forward[b] == seen || !gives(b)) continue;
              if (backward[b] == seen) return true;
              forward[b] = seen;
            } else {
              if (backward[b] == seen || !takes(b)) continue;
              if (forward[b] == seen) return true;
              backward[b] = seen;
            }
            next.push_back(b);
          }
        }
      }
      (ahead ? front : back).swap(next);
    }
    return false;
  };
  // Asked while it proves at least one group in four, past the first 16:
  // where parts of two names or more carry the reaches, as on page-10000,
  // it seldom does.
  std::size_t linkAsked = 0, linkFound = 0;
  // Returns true when paths lead from the names [from, to) to every name of
  // goal; false means maybe not.
  const auto linked = [&](const int* from, const int* to, const int* goal,
                          const int* goalEnd) {
    if (!linking || (linkAsked >= 16 && 4 * linkFound < linkAsked)) {
      return false;
    }
    ++linkAsked;
    for (const int* y = goal; y != goalEnd; ++y) {
      if (!pathTo(from, to, *y)) return false;
    }
    ++linkFound;
    return true;
  };
  const auto groupLinked = [&](int d) {
    return linked(cover.lefts.data() + cover.leftBegin[d],
                  cover.lefts.data() + cover.leftBegin[d + 1],
                  cover.rights.data() + cover.rightBegin[d],
                  cover.rights.data() + cover.rightBegin[d + 1]);
  };
  const auto reachesGoal = [&](const std::vector<int>& from,
                               const std::vector<int>& to) {
    const int* goalEnd = to.data() + to.size();
    return linked(from.data(), from.data() + from.size(), to.data(), goalEnd) ||
           (masked ? maskReaches(masks, entries.names, reach, from.data(),
                                 from.data() + from.size(), to.data(), goalEnd)
                   : reachesFrom(reach, from, to));
  };
  std::vector<int> start, goal, held;
  // The tests of the group that named each component, and those it passed.
  std::size_t ownTests = 0, ownKept = 0;
  for (auto it = added.begin(); it != added.end();) {
    const int at = it->at;
    const int group = it->group;
    setPresent(reach, at, false);
    if (masked) masks.present[at] = 0;
    const auto keeps = [&](int g) {
      const int d = lost[g].dependency;
      if (g != group && groupLinked(d)) return true;
      const int* left = cover.lefts.data() + cover.leftBegin[d];
      const int* leftEnd = cover.lefts.data() + cover.leftBegin[d + 1];
      for (int i = cover.rightBegin[d]; i < cover.rightBegin[d + 1]; ++i) {
        if (!mayEnter(entries, reach, at, cover.rights[i], left, leftEnd)) {
          return false;
        }
      }
      const int* right = cover.rights.data() + cover.rightBegin[d];
      const int* rightEnd = cover.rights.data() + cover.rightBegin[d + 1];
      // Asked for the group that named the component while one test in four
      // or more fails, past the first 16: a group the others preserve joins
      // no such set (on cycle-2048 every test goes).
      const bool own = g == group;
      const bool asked =
          own && masked && (ownTests < 16 || 4 * ownKept <= 3 * ownTests);
      for (const int* y = right; asked && y != rightEnd; ++y) {
        if (staysOut(masks, entries.names, reach, left, leftEnd, *y))
          return false;
      }
      // The paths pay for the group that named the component too once the
      // reach is masked: they spare the successful reaches that run
      // through most names first (--repair on dense-5000: 2.1e8
      // instructions, 2.3e8 without).
      if (masked && own && groupLinked(d)) return true;
      if (masked ? !maskReaches(masks, entries.names, reach, left, leftEnd,
                                right, rightEnd)
                 : !reaches(reach, d)) {
        return false;
      }
      // Only the groups asked again at later tests keep one: those
      // without a home, or with none but the one tested.
      if (homes[g] <= 1 && drawn[g].empty() &&
          (masked ? maskSupport(masks, reach, right, rightEnd, through)
                  : supportOf(reach, d, through)) &&
          !through.empty() && drawnSize + through.size() <= drawnBudget) {
        drawnSize += through.size();
        for (int c : through) drawnBy[c].push_back(g);
        drawn[g] = through;
      }
      return true;
    };
    bool goes = group < 0 || keeps(group);
    if (group >= 0) {
      ++ownTests;
      ownKept += goes ? 1 : 0;
    }
    // The group's left side reaches all of its component, its own names.
    held.clear();
    if (group >= 0) {
      const int d = lost[group].dependency;
      held.assign(cover.lefts.begin() + cover.leftBegin[d],
                  cover.lefts.begin() + cover.leftBegin[d + 1]);
    }
    int keyed = witness;
    if (goes && at == witness) keyed = holdsKey(reach, derived, parts);
    goes = goes && keyed >= 0;
    // The orphans: groups left without a present home. Those whose last
    // home is the one tested fail the most often, so they go first.
    std::size_t orphans = homeless.size();
    const int* homeFirst = homeTo.data() + homeBegin[at];
    const int* homeLast = homeTo.data() + homeBegin[at + 1];
    for (const int* g = homeFirst; g != homeLast; ++g) {
      orphans += homes[*g] == 1 && *g != group ? 1 : 0;
    }
    if (goes && orphans > 0 &&
        !(all[at].size() <= kWidestShaken &&
          std::size_t{1} << all[at].size() <= 2 * orphans &&
          givesNothingNew(reach, at, held, start, goal, reachesGoal,
                          [&](std::size_t mask) -> std::int64_t {
                            if (!masked) return -1;
                            return maskAnswer(masks, entries.names, reach, at,
                                              static_cast<std::uint32_t>(mask));
                          }))) {
      for (const int* home = homeFirst; goes && home != homeLast; ++home) {
        const int g = *home;
        goes = homes[g] > 1 || g == group || keptWithout(g, at) || keeps(g);
      }
      for (std::size_t i = 0; goes && i < homeless.size(); ++i) {
        goes = keptWithout(homeless[i], at) || keeps(homeless[i]);
        // A group that keeps one component tends to keep the next ones
        // too: it goes first from now on, so that a kept component costs
        // one reach instead of one for each group before it (--repair on
        // dense-5000, whose two-name components fail at the same few of
        // about 200 groups: 8.2e8 instructions, 1.1e9 without).
        if (!goes) {
          std::rotate(homeless.begin(),
                      homeless.begin() + static_cast<std::ptrdiff_t>(i),
                      homeless.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
      }
    }
    if (goes) {
      witness = keyed;
      dropFor(entries, reach, at);
      for (int g : drawnBy[at]) {
        for (int c : drawn[g]) {
          if (c == at) continue;
          std::vector<int>& by = drawnBy[c];
          by.erase(std::find(by.begin(), by.end(), g));
        }
        drawnSize -= drawn[g].size();
        drawn[g].clear();
      }
      drawnBy[at].clear();
      for (const int* g = homeFirst; g != homeLast; ++g) {
        if (--homes[*g] == 0) homeless.push_back(*g);
      }
      it = added.erase(it);
    } else {
      setPresent(reach, at, true);
      if (masked) masks.present[at] = 1;
      ++it;
    }
  }
}

}  // namespace fdkeeper
