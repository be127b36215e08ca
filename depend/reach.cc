#include "depend/reach.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "depend/bits.h"
#include "depend/reach_engine.h"
#include "depend/small_parts.h"

// The reach of X is the least superset of X that no component R grows any
// more, R adding closure(reach & R) & R. Growing it from X in any order ends
// at that same set. The closure of reach & R only grows with the reach, so
// each component keeps its closure as a state that resumes when names of R
// enter the reach: a visit costs the names and dependencies it adds.
//
// The bound of reaches: a component is queued when a name it holds joins the
// reach (m times at most over the m names of the components) or when it
// stopped at the right side of one of the g dependencies sharing the reach,
// so a reach makes at most m + g visits. A visit costs at most one closure,
// O(s): the plain closure of a visit without a state, or one by gates, which
// takes up each name once and again once after taking up a kept closure
// (its words, O(s)), a part and its hash for a kept answer, or a resumable
// closure, whose entries stay within the budget of about 2s and are rebuilt
// from the part, O(s), after a drop. A name that joins the reach costs its
// holders, and at most once in the engine's life one closure for the
// components it is passed on to, O(s). A reach takes up at most one kept
// reach, for its words, its names, and the holders and users of its names
// outside the one kept, O(s); keeping a final reach costs as much. Each of
// the g dependencies first asks, for each name of its right side outside
// the reach, whether a present component may let it in (mayJoin): answered
// once while the components present stay, reading at most the budget's
// worth of names, O(s), besides the dependencies by right side, O(s), made
// once. Hence O((m + g) * s) a reach. Memory: the states, the kept answers,
// the answers passed on, the closures of single names, and the kept reaches
// and closures each stay within the budget, O(s); an answer of mayJoin per
// name, O(n).

namespace fdkeeper {

namespace reach_internal {

namespace {

// A component visited this many times in one reach without a state gets a
// resumable closure at the next visit: the ladder comes back to its wide
// component once per rung and needs one, while the few visits of each
// component in a reach of wide-2000 cost less afresh (wide-2000 --explain:
// 1.0e9 instructions with a state at the second visit, 0.41e9 at the fifth).
constexpr int kPlainVisits = 4;

// Forgets every state; components build theirs afresh when next visited.
void dropStates(ReachEngine& e) {
  if (++e.generation == 0) {
    std::fill(e.stateStamp.begin(), e.stateStamp.end(), 0u);
    e.generation = 1;
  }
  e.states.clear();
  e.marks.clear();
  e.nodes.clear();
  e.counters.clear();
}

// Applies the known dependencies to the reach until none adds a name or the
// reach holds the right side or every name, or until it takes up a kept
// reach, when it returns true: whether the reach has taken one up stays
// fixed within a call, which keeps its tests out of memory.
bool applyKnownUntilKept(ReachEngine& e) {
  const DependencyTable& t = *e.table;
  // Read through locals, which no store in the loop can change.
  const unsigned* const stamps = e.reachStamp.data();
  const unsigned epoch = e.epoch;
  const int* const rightBegin = t.rightBegin.data();
  const int* const rights = t.rights.data();
  const bool overlaid = e.overlaid;
  const std::uint64_t* const overlay = e.overlay.data();
  const auto held = [&](int b) {
    return stamps[b] == epoch ||
           (overlaid &&
            (overlay[static_cast<std::size_t>(b) >> 6] >> (b & 63) & 1u));
  };
  const auto give = [&](int d) {
    for (int i = rightBegin[d]; i < rightBegin[d + 1]; ++i) {
      const int b = rights[i];
      if (held(b)) continue;
      e.reachStamp[b] = epoch;
      e.reach.push_back(b);
      if (e.onRight[b]) ++e.reachOnRight;
      if (e.rightStamp[b] == epoch) --e.rightMissing;
    }
  };
  const auto rightHeld = [&](int d) {
    for (int i = rightBegin[d]; i < rightBegin[d + 1]; ++i) {
      if (stamps[rights[i]] != epoch) return false;
    }
    return true;
  };
  std::size_t asked = e.heldAsked, found = e.heldFound;
  bool asking = asked < 1024 || 4 * found >= asked;
  const auto keep = [&] {
    e.heldAsked = asked;
    e.heldFound = found;
  };
  // A kept reach is taken up as soon as its start is reached, before the
  // known dependencies bring its names one by one (page-10000 with
  // --explain, whose lost reaches settle on the same 182 names). None is
  // kept while no reach was lost, as in the staircases, whose long walks
  // through this loop pay for nothing more then.
  const bool seek = e.fromLeft && !overlaid && !e.keptReaches.kept.empty();
  while (e.applied < e.reach.size() && e.rightMissing > 0 && !whole(e)) {
    const int a = e.reach[e.applied++];
    if (seek) {
      const Kept* k = findSet(e.keptReaches, a, held);
      if (k != nullptr) {
        // The name itself goes on with the kept reach taken up.
        --e.applied;
        takeUp(e, *k);
        keep();
        return true;
      }
    }
    for (int i = e.gateBegin[a]; i < e.gateBegin[a + 1]; ++i) {
      const int d = e.gated[i];
      if (!e.known[d]) continue;
      // One whose right side the reach holds has nothing to give: the long
      // reaches of page-10000 hold most right sides long before their left
      // sides (--explain: 3.61e8 instructions, 3.00e8 asking first; local
      // a fifth less). Asked while it answers yes at least once in four,
      // past the first 1,024: a staircase climbs to each right side from
      // its left side, and asking every time cost stair-2048 a sixth more.
      // While not asking, one in 64 is asked all the same, so that asking
      // can come back: off for good, the page's walk from its last
      // dependency (--explain) cost 4.0e8 instructions, 3.2e8 with this.
      if (asking || (++e.heldSkipped & 63) == 0) {
        const bool rightIn = rightHeld(d);
        ++asked;
        found += rightIn ? 1 : 0;
        asking = asked < 1024 || 4 * found >= asked;
        if (rightIn) continue;
      }
      if (!waitOnMissing(t, d, a, held, e.epoch, e.reachCounters, e.reachWaits,
                         e.waitStamp, e.waitHead)) {
        give(d);
        if (whole(e)) {
          keep();
          return false;
        }
      }
    }
    if (e.waitStamp[a] != e.epoch) continue;
    for (int w = e.waitHead[a]; w >= 0; w = e.reachWaits[w].next) {
      Counter& counter = e.reachCounters[e.reachWaits[w].value];
      if (--counter.missing == 0) {
        give(counter.dependency);
        if (whole(e)) {
          keep();
          return false;
        }
      }
    }
  }
  keep();
  return false;
}

void applyKnown(ReachEngine& e) {
  while (applyKnownUntilKept(e)) {
  }
}

// Feeds the names that entered the reach to the states of the components
// holding them, and queues those components. A component without a state
// need not be queued for a name that is no gate: its closure of names that
// open no dependency adds nothing (empty left sides aside), unless it had a
// state, dropped since, in which a dependency may wait for that name.
//
// A name that opens nothing fed before any component is visited or passed
// over, with no state made, only counts in its holders' parts: with many
// holders it is left out (deferred), and counted when a holder is first fed
// another name (ladder: every reach starts with a, held by every rung).
void feedComponents(ReachEngine& e) {
  while (e.fed < e.reach.size()) {
    const int a = e.reach[e.fed++];
    // A name of a kept reach taken up, listed before, gives its holders
    // nothing: takeUp queued those holding names of the reach outside it,
    // and a later name queues its holders (--explain: page-10000 1.07e8
    // instructions feeding them, 9.7e7 not; ladder-5000 1.76e8, 1.74e8).
    if (e.overlaid && hasBit(e.overlay, a)) continue;
    if (e.fromLeft && !e.overlaid) {
      const Kept* k =
          findSet(e.keptReaches, a, [&](int b) { return inReach(e, b); });
      if (k != nullptr) takeUp(e, *k);
    }
    const bool opens =
        e.gateBegin[a] < e.gateBegin[a + 1] || !e.table->unconditional.empty();
    if (!opens && !e.touched && !e.overlaid && e.states.empty() &&
        e.holderBegin[a + 1] - e.holderBegin[a] >= kManyHolders &&
        e.deferred.size() < kDeferred) {
      e.deferred.push_back(a);
      continue;
    }
    // With a kept reach taken up the counts of parts leave out its names.
    const bool many = opens && !e.overlaid &&
                      e.holderBegin[a + 1] - e.holderBegin[a] >= kManyHolders &&
                      passReady(e, a);
    for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
      const int c = e.holders[i];
      if (e.inert[c]) continue;
      if (e.partStamp[c] != e.epoch) {
        e.partStamp[c] = e.epoch;
        e.partCount[c] = 0;
        for (int b : e.deferred) e.partCount[c] += holds(e, c, b) ? 1 : 0;
      }
      ++e.partCount[c];
      if (!e.present[c]) continue;
      const int s = stateOf(e, c);
      if (s < 0) {
        if (many && e.partCount[c] == 1 && e.builtStamp[c] != e.epoch) {
          // Answered below from a's own closure; a later name must bring
          // the component to a visit, as if it had one.
          e.passedStamp[c] = e.epoch;
          e.touched = true;
        } else if (opens || e.overlaid || e.builtStamp[c] == e.epoch ||
                   e.passedStamp[c] == e.epoch) {
          // With a kept reach taken up, the part may hold gates of its
          // names, never fed: any name may open a dependency there.
          queue(e, c);
        }
      } else if (mark(e, s, a)) {
        --e.states[s].membersMissing;
        queue(e, c);
      }
    }
    if (many) passOn(e, a);
  }
}

// Adds attribute a to the closure of state s, and to the reach when the
// state's component holds it.
void reachInState(ReachEngine& e, int s, int a) {
  if (!mark(e, s, a)) return;
  const int c = e.states[s].component;
  if (holds(e, c, a)) {
    --e.states[s].membersMissing;
    giveFrom(e, a, c);
  }
}

void apply(ReachEngine& e, int s, int d) {
  const DependencyTable& t = *e.table;
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    reachInState(e, s, t.rights[i]);
  }
}

// The gate of d, name gate, has been reached in state s: d applies now, or
// waits for the rest of its left side.
void open(ReachEngine& e, int s, int d, int gate) {
  const DependencyTable& t = *e.table;
  int counter = -1;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const int a = t.lefts[i];
    if (a == gate) continue;
    const std::size_t slot = e.marks.find(s, a);
    Mark& m = e.marks.at(slot);
    if (m.reached) continue;
    if (counter < 0) {
      counter = static_cast<int>(e.counters.size());
      e.counters.push_back({d, 0});
    }
    ++e.counters[counter].missing;
    e.nodes.push_back({counter, m.wait});
    m.wait = static_cast<int>(e.nodes.size()) - 1;
  }
  if (counter < 0) apply(e, s, d);
}

// Sets e.part to the part of the reach inside component c, ascending,
// walking whichever of the two is shorter.
void partOf(ReachEngine& e, int c) {
  const std::vector<int>& members = e.members[c];
  e.part.clear();
  if (!e.overlaid && e.reach.size() < members.size()) {
    for (int a : e.reach) {
      if (holds(e, c, a)) e.part.push_back(a);
    }
    std::sort(e.part.begin(), e.part.end());
  } else {
    for (int a : members) {
      if (inReach(e, a)) e.part.push_back(a);
    }
  }
}

// Counts a visit of component c without a state in this reach.
void countVisit(ReachEngine& e, int c) {
  if (e.builtStamp[c] != e.epoch) {
    e.builtStamp[c] = e.epoch;
    e.visits[c] = 0;
  }
  ++e.visits[c];
}

// Closes the part of component c in e.part at once, with the plain closure,
// which costs less per name than a state's: most components are visited
// once in a reach. The closure stops once it holds the component.
void closeAtOnce(ReachEngine& e, int c) {
  countVisit(e, c);
  const std::size_t from = e.reach.size();
  const std::vector<int>& members = e.members[c];
  if (unionOfSingles(e) &&
      (e.part.size() == 1 ||
       std::all_of(members.begin(), members.end(),
                   [&](int a) { return hasBit(e.lower, a); }))) {
    for (int a : members) {
      if (hasBit(e.lower, a)) giveFrom(e, a, c);
    }
  } else if (fansOut(e)) {
    ++e.closuresRun;
    if (!closeByGates(e, c)) return;
  } else {
    ++e.closuresRun;
    // A part far narrower than its component seldom closes over all of it:
    // its closure goes without the component as goal and is read name by
    // name where it is the shorter, so that a visit costs what the part
    // reaches, not the component's names. It carries the ladder with a
    // component of every detour name, visited with one name by a reach of
    // each detour (--repair on ladderv-5000: 2.3e8 instructions, 6.1e8
    // reading the component; ladderrv-4000 with --explain: 1.3e8, 3.7e8).
    const bool narrow = members.size() > 32 * e.part.size();
    // Stopped at a full name, the closure is the part and every name on a
    // right side.
    if (computeClosure(*e.table, e.scratch, e.part, narrow ? nullptr : &members,
                       nullptr, e.anyFull ? &e.full : nullptr)) {
      for (int a : members) {
        if (e.onRight[a] ||
            std::binary_search(e.part.begin(), e.part.end(), a)) {
          giveFrom(e, a, c);
        }
      }
    } else if (narrow && e.scratch.reached.size() < members.size()) {
      e.given.clear();
      for (int a : e.scratch.reached) {
        if (holds(e, c, a)) e.given.push_back(a);
      }
      std::sort(e.given.begin(), e.given.end());
      for (int a : e.given) giveFrom(e, a, c);
    } else {
      for (int a : members) {
        if (reached(e.scratch, a)) giveFrom(e, a, c);
      }
    }
  }
  remember(e, c, from);
}

// Makes the state of component c from its part of the reach, in e.part.
int makeState(ReachEngine& e, int c) {
  const int s = static_cast<int>(e.states.size());
  const std::vector<int>& members = e.members[c];
  e.states.push_back({c, -1, -1, static_cast<int>(members.size())});
  e.stateStamp[c] = e.generation;
  e.builtStamp[c] = e.epoch;
  e.stateOf[c] = s;
  for (int a : e.part) {
    if (mark(e, s, a)) --e.states[s].membersMissing;
  }
  for (int d : e.table->unconditional) apply(e, s, d);
  return s;
}

// Takes up the names queued in the state of component c until none is left,
// the state is complete, or the reach holds the right side. A component
// without a state gives what it gave before for the same part, if kept, and
// stays without one; so does one visited for the first time in this reach.
// A state made afresh that runs to its end is kept so.
void visit(ReachEngine& e, int c) {
  e.touched = true;
  int s = stateOf(e, c);
  std::size_t fresh = static_cast<std::size_t>(-1);
  if (s < 0) {
    // A component whose every name the reach holds has nothing to give
    // (ladder: each rung's component comes back once it is whole; 0.83e9
    // instructions at 1,000 with --explain, 0.92e9 without).
    if (!e.overlaid && e.partStamp[c] == e.epoch &&
        e.partCount[c] == static_cast<int>(e.members[c].size())) {
      return;
    }
    partOf(e, c);
    if (recall(e, c)) {
      // A name joining the part later may still open a dependency.
      countVisit(e, c);
      return;
    }
    if (e.builtStamp[c] != e.epoch || e.visits[c] < kPlainVisits) {
      closeAtOnce(e, c);
      return;
    }
    s = makeState(e, c);
    fresh = e.reach.size();
  }
  while (e.rightMissing > 0 && e.states[s].membersMissing > 0 &&
         e.states[s].head >= 0) {
    const int node = e.states[s].head;
    const int a = e.nodes[node].value;
    e.states[s].head = e.nodes[node].next;
    if (e.states[s].head < 0) e.states[s].tail = -1;
    for (int i = e.gateBegin[a]; i < e.gateBegin[a + 1]; ++i) {
      open(e, s, e.gated[i], a);
    }
    for (int w = e.marks.at(e.marks.find(s, a)).wait; w >= 0;
         w = e.nodes[w].next) {
      Counter& counter = e.counters[e.nodes[w].value];
      if (--counter.missing == 0) apply(e, s, counter.dependency);
    }
  }
  // Stopped at the right side: the next dependency of the same left side
  // takes up the rest.
  if (e.states[s].membersMissing > 0 && e.states[s].head >= 0) {
    queue(e, c);
  } else if (fresh != static_cast<std::size_t>(-1)) {
    remember(e, c, fresh);
  }
  if (e.marks.size() + e.nodes.size() + e.counters.size() > e.budget) {
    dropStates(e);
  }
}

// Starts a reach of the names [first, last) afresh.
void startReachFrom(ReachEngine& e, const int* first, const int* last) {
  if (++e.epoch == 0) {
    std::fill(e.reachStamp.begin(), e.reachStamp.end(), 0u);
    std::fill(e.sourceStamp.begin(), e.sourceStamp.end(), 0u);
    std::fill(e.rightStamp.begin(), e.rightStamp.end(), 0u);
    std::fill(e.waitStamp.begin(), e.waitStamp.end(), 0u);
    std::fill(e.builtStamp.begin(), e.builtStamp.end(), 0u);
    std::fill(e.partStamp.begin(), e.partStamp.end(), 0u);
    std::fill(e.passedStamp.begin(), e.passedStamp.end(), 0u);
    e.epoch = 1;
  }
  dropStates(e);
  for (int c : e.pending) e.queued[c] = 0;
  e.pending.clear();
  e.reach.clear();
  e.reachOnRight = 0;
  e.applied = e.fed = 0;
  e.overlaid = false;
  e.overlayExtra = 0;
  e.touched = false;
  e.deferred.clear();
  e.fromLeft = false;
  e.wanted = -1;
  e.reachCounters.clear();
  e.reachWaits.clear();
  e.rightMissing = 0;
  for (const int* a = first; a != last; ++a) addToReach(e, *a);
  for (int a : e.unconditionalClosure) {
    for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
      if (e.present[e.holders[i]]) {
        giveFrom(e, a, e.holders[i]);
        break;
      }
    }
  }
}

// Starts the reach of the left side of dependency d afresh.
void startReach(ReachEngine& e, int d) {
  const DependencyTable& t = *e.table;
  startReachFrom(e, t.lefts.data() + t.leftBegin[d],
                 t.lefts.data() + t.leftBegin[d + 1]);
  e.fromLeft = !e.noting;
}

// Grows the reach of the left side of dependency d until it holds the right
// side or, when it never does, to its final value. Returns true when it
// holds the right side. The dependencies are in set order, so those of one
// left side come together; they share one reach, which each of them takes
// up where the one before left it.
// Grows the reach until it holds the right side (rightMissing is 0) or
// settles, or, yielding, until a closure of a visit sets yieldTo.
void run(ReachEngine& e) {
  while (e.rightMissing > 0 && !whole(e)) {
    applyKnown(e);
    if (e.rightMissing == 0) break;
    feedComponents(e);
    if (e.pending.empty()) break;
    const int c = e.pending.back();
    e.pending.pop_back();
    e.queued[c] = 0;
    visit(e, c);
    if (e.yieldTo >= 0) break;
  }
}

// Returns false when name a joins no reach through the components present
// but from its start. A component R adds to a reach the names of R in the
// closure of the reach's part inside R, and a name on no right side is in
// a closure only when in its start: so R lets a in only through a
// dependency making a whose names on no right side R holds all. It carries
// the ladder with a component of every detour name, which holds them while
// no reach lets any in (--repair on ladderv-5000: 2.3e8 instructions,
// 1.2e10 without; ladderrv-4000 with --explain: 1.3e8, 5.7e9 without).
bool mayJoin(ReachEngine& e, int a) {
  if (e.presentHolders[a] == 0) return false;
  if (e.joinStamp.empty()) {
    e.joinStamp.assign(e.reachStamp.size(), 0u);
    e.joinable.assign(e.reachStamp.size(), 0);
    e.joinEpoch = 1;
  }
  if (e.joinStamp[a] == e.joinEpoch) return e.joinable[a] != 0;
  const DependencyTable& t = *e.table;
  ensureMakers(e);
  bool may = false;
  // Past the budget of names read the answer is maybe, which keeps a name's
  // answer within O(s).
  std::size_t read = 0;
  for (int i = e.makerBegin[a]; i < e.makerBegin[a + 1] && !may; ++i) {
    const int d = e.makers[i];
    const int* left = t.lefts.data() + t.leftBegin[d];
    const int* leftEnd = t.lefts.data() + t.leftBegin[d + 1];
    if (std::all_of(left, leftEnd, [&](int b) { return e.onRight[b] != 0; })) {
      may = true;
      break;
    }
    // The holders of the rarest of a and those names are the fewest to read.
    int rarest = a;
    for (const int* b = left; b != leftEnd; ++b) {
      if (!e.onRight[*b] && e.presentHolders[*b] < e.presentHolders[rarest]) {
        rarest = *b;
      }
    }
    for (int h = e.holderBegin[rarest];
         h < e.holderBegin[rarest + 1] && !may && e.presentHolders[rarest] > 0;
         ++h) {
      const int c = e.holders[h];
      read += static_cast<std::size_t>(leftEnd - left) + 1;
      if (read > e.budget) may = true;
      if (may || !e.present[c] || !holds(e, c, a)) continue;
      may = std::all_of(left, leftEnd,
                        [&](int b) { return e.onRight[b] || holds(e, c, b); });
    }
  }
  e.joinStamp[a] = e.joinEpoch;
  e.joinable[a] = may ? 1 : 0;
  return may;
}

bool grow(ReachEngine& e, int d) {
  if (e.known[d]) return true;
  const DependencyTable& t = *e.table;
  if (e.live < 0 || !sameLeft(t, e.live, d)) startReach(e, d);
  e.live = d;
  e.settled = true;
  // A name outside the left side that no present component lets in never
  // joins the reach (mayJoin): the answer needs no growth, and the reach grows
  // only when asked for (fan, ladder and dense, where every reach of a lost
  // dependency is long).
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int a = t.rights[i];
    if (!inReach(e, a) && !mayJoin(e, a)) {
      e.settled = false;
      return false;
    }
  }
  e.rightMissing = 0;
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int a = t.rights[i];
    if (inReach(e, a)) continue;
    ++e.rightMissing;
    e.rightStamp[a] = e.epoch;
  }
  e.wanted = d;
  run(e);
  e.wanted = -1;
  if (e.rightMissing > 0) {
    keepReach(e);
    return false;
  }
  e.known[d] = 1;
  e.learned.push_back(d);
  return true;
}

// Returns the reach ascending: by a walk over every name when the reach
// holds more than one in sixteen of them, which costs less than a sort there
// (ladder: every lost reach runs to thousands of names).
std::vector<int> sortedReach(const ReachEngine& e) {
  const std::size_t attributes = e.reachStamp.size();
  std::vector<int> names;
  if (e.overlaid) {
    Bits bits = e.overlay;
    for (int a : e.reach) setBit(bits, a);
    names.reserve(e.reach.size() + e.overlayExtra);
    forEachBit(bits, [&](int a) { names.push_back(a); });
  } else if (16 * e.reach.size() > attributes) {
    names.reserve(e.reach.size());
    for (std::size_t a = 0; a < attributes; ++a) {
      if (e.reachStamp[a] == e.epoch) names.push_back(static_cast<int>(a));
    }
  } else {
    names = e.reach;
    std::sort(names.begin(), names.end());
  }
  return names;
}

// Grows the latest reach of the engine's tables to its end.
void settle(ReachEngine& e) {
  if (e.settled) return;
  // No name is stamped as wanted: the reach grows to its end.
  e.rightMissing = 1;
  run(e);
  e.settled = true;
  keepReach(e);
}

// Lists the left sides of the dependencies lost whatever the components
// give, a name of their right side outside their left side that no present
// component lets in (mayJoin): those whose reaches a walk over every loss will
// grow to their end. The first such dependency of each left side stands for it.
void makeAwaited(ReachEngine& e) {
  const DependencyTable& t = *e.table;
  const int count = static_cast<int>(t.leftBegin.size()) - 1;
  e.awaitMade = true;
  e.awaitFirst.assign(e.reachStamp.size(), -1);
  e.awaitNext.assign(count, -1);
  e.awaited.assign(count, 0);
  int listed = -1;  // the latest dependency listed
  for (int d = 0; d < count; ++d) {
    const int* left = t.lefts.data() + t.leftBegin[d];
    const int* leftEnd = t.lefts.data() + t.leftBegin[d + 1];
    if (left == leftEnd) continue;
    bool lost = false;
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1] && !lost; ++i) {
      const int a = t.rights[i];
      lost = !std::binary_search(left, leftEnd, a) && !mayJoin(e, a);
    }
    if (!lost || (listed >= 0 && sameLeft(t, listed, d))) continue;
    listed = d;
    const int key = awaitKey(e, d);
    e.awaitNext[d] = e.awaitFirst[key];
    e.awaitFirst[key] = d;
    e.awaited[d] = 1;
  }
}

// Takes the left side of dependency d off the awaited ones, as its reach
// holds it from the start.
void stopAwaiting(ReachEngine& e, int d) {
  const DependencyTable& t = *e.table;
  if (t.leftBegin[d] == t.leftBegin[d + 1]) return;
  const int key = awaitKey(e, d);
  int before = -1;
  for (int f = e.awaitFirst[key]; f >= 0; before = f, f = e.awaitNext[f]) {
    if (!sameLeft(t, f, d)) continue;
    e.awaited[f] = 0;
    (before < 0 ? e.awaitFirst[key] : e.awaitNext[before]) = e.awaitNext[f];
    return;
  }
}

}  // namespace

}  // namespace reach_internal

using namespace reach_internal;

bool reaches(Reach& reach, int d) {
  ReachEngine& e = engineOf(reach);
  const DependencyTable& t = *e.table;
  if (t.rightBegin[d] == t.rightBegin[d + 1]) return true;
  if (smallReady(e) && t.leftBegin[d] < t.leftBegin[d + 1] &&
      smallPartOfDependency(e.small, t, d) >= 0) {
    e.latestSmall = true;
    return partReaches(e.small, t, d);
  }
  e.latestSmall = false;
  ensureBuilt(e);
  return grow(e, d);
}

std::vector<int> currentReach(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  if (e.latestSmall) return partCurrentReach(e.small, *e.table);
  settle(e);
  return sortedReach(e);
}

std::size_t currentReachSize(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  if (e.latestSmall) return partCurrentReach(e.small, *e.table).size();
  settle(e);
  return e.reach.size() + e.overlayExtra;
}

bool currentReachHolds(Reach& reach, int a) {
  ReachEngine& e = engineOf(reach);
  if (e.latestSmall) {
    const std::vector<int> names = partCurrentReach(e.small, *e.table);
    return std::binary_search(names.begin(), names.end(), a);
  }
  settle(e);
  return inReach(e, a);
}

void awaitLosses(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  e.awaitAsked = true;
  e.awaitMade = false;
}

int settleOrYield(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  if (e.latestSmall || e.settled) return -1;
  if (!e.awaitAsked || !e.fromLeft) {
    settle(e);
    return -1;
  }
  if (!e.awaitMade) makeAwaited(e);
  if (e.live >= 0) stopAwaiting(e, e.live);
  e.rightMissing = 1;
  e.yieldTo = -1;
  e.yielding = true;
  run(e);
  e.yielding = false;
  const int f = e.yieldTo;
  e.yieldTo = -1;
  if (f >= 0) {
    e.awaited[f] = 0;
    return f;
  }
  e.settled = true;
  keepReach(e);
  return -1;
}

void noteSources(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  stopSmall(e);
  ensureBuilt(e);
  if (e.noting) return;
  e.noting = true;
  e.live = -1;  // a reach begun before has no notes
}

std::vector<int> reachFrom(Reach& reach, const std::vector<int>& start) {
  ReachEngine& e = engineOf(reach);
  if (smallReady(e)) {
    const int p = smallPartOfNames(e.small, start);
    if (p >= 0) return partReachFrom(e.small, *e.table, p, start);
  }
  ensureBuilt(e);
  startReachFrom(e, start.data(), start.data() + start.size());
  e.fromLeft = !e.noting;
  // No name is stamped as wanted: the reach grows to its end. It belongs to
  // no dependency, so the next one starts its own.
  e.live = -1;
  e.rightMissing = 1;
  run(e);
  e.settled = true;
  keepReachOf(e, start.data(), start.data() + start.size());
  return sortedReach(e);
}

bool reachesFrom(Reach& reach, const std::vector<int>& start,
                 const std::vector<int>& goal) {
  ReachEngine& e = engineOf(reach);
  if (smallReady(e)) {
    const int p = smallPartOfNames(e.small, start);
    if (p >= 0) return partReachesFrom(e.small, *e.table, p, start, goal);
  }
  ensureBuilt(e);
  startReachFrom(e, start.data(), start.data() + start.size());
  // It belongs to no dependency, so the next one starts its own.
  e.live = -1;
  e.settled = true;
  for (int a : goal) {
    if (inReach(e, a) || e.rightStamp[a] == e.epoch) continue;
    ++e.rightMissing;
    e.rightStamp[a] = e.epoch;
  }
  run(e);
  return e.rightMissing == 0;
}

}  // namespace fdkeeper
