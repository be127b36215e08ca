// The working state of the reach engine (depend/reach.h), shared by the
// files that make it up: reach.cc grows a reach, reach_tables.cc builds the
// tables over the components, reach_answers.cc keeps what closures gave,
// reach_kept.cc keeps final reaches and closures as bits and closes by
// gates, and reach_support.cc finds the components a reach came through.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/closure.h"
#include "depend/dependency_table.h"
#include "depend/kept_sets.h"
#include "depend/mark_table.h"
#include "depend/reach.h"
#include "depend/small_parts.h"

namespace fdkeeper {

struct Source;

namespace reach_internal {

// A name held by at least this many components answers them from its own
// closure when it comes first into each (see passReady).
constexpr int kManyHolders = 8;
constexpr int kPassUnmade = -1, kPassRefused = -2;
// The most names a reach leaves unfed (see feedComponents): each costs a
// look-up in every component first fed later.
constexpr std::size_t kDeferred = 4;

// The closure of one component's part of the reach, as far as it has got:
// the names it holds wait in a queue from head to tail, and it is complete
// once it holds every member, since only members leave it.
struct State {
  int component;
  int head = -1, tail = -1;  // nodes; head is the next name to take up
  int membersMissing;
};

// A link of a queue (value: a name) or of a wait list (value: a counter).
struct Node {
  int value;
  int next;
};

// A dependency applies in a state once the name chosen as its gate is
// reached and then every other name of its left side: it waits on a counter
// of the names still missing. Gates are the names held by the fewest
// components, so that a name common to all of them (and to every left
// side) costs nothing where it is the only one reached.
struct Counter {
  int dependency;
  int missing;
};

// Opens dependency d at its gate a: one new counter of d's left-side names
// other than a that held() does not hold, and a wait on it in the list of
// each such name, heads valid when stamped with epoch. Returns false when
// none is missing, so that d applies at once.
template <typename Held>
bool waitOnMissing(const DependencyTable& t, int d, int a, const Held& held,
                   unsigned epoch, std::vector<Counter>& counters,
                   std::vector<Node>& waits, std::vector<unsigned>& stamp,
                   std::vector<int>& head) {
  int counter = -1;
  for (int j = t.leftBegin[d]; j < t.leftBegin[d + 1]; ++j) {
    const int b = t.lefts[j];
    if (b == a || held(b)) continue;
    if (counter < 0) {
      counter = static_cast<int>(counters.size());
      counters.push_back({d, 0});
    }
    ++counters[counter].missing;
    if (stamp[b] != epoch) {
      stamp[b] = epoch;
      head[b] = -1;
    }
    waits.push_back({counter, head[b]});
    head[b] = static_cast<int>(waits.size()) - 1;
  }
  return counter >= 0;
}

// A component's answer for a part: answerNames[begin .. partEnd) is the
// part and answerNames[partEnd .. end) what its closure adds inside it.
struct Answer {
  std::uint64_t key;  // answerKey of (component, part)
  int component;
  int begin, partEnd, end;
};

}  // namespace reach_internal

// Everything built once and shared by the dependencies examined.
struct ReachEngine {
  // The names and dependencies: those of a source the caller keeps, or the
  // engine's own.
  const AttributeIndex* index = nullptr;
  const DependencyTable* table = nullptr;
  AttributeIndex ownIndex;
  DependencyTable ownTable;
  // The tables below are built on first need: a source made of small linked
  // parts, all of them decided on masks, never needs them (copies-4096: 44
  // MB at the peak with them, 20 MB without). Until then the components are
  // read from source, when the engine is made over one.
  const Source* source = nullptr;
  bool membersMade = false;  // members copied from source
  bool built = false;
  std::size_t askedBudget = 0;
  bool budgetAsked = false;
  // The small linked parts (depend/small_parts.h), found on the first
  // question while every component is present and no source is noted; each
  // dependency lying in one is decided there on masks, and so are reaches
  // from starts within one (copies-4096: 4,096 parts of 20 names; the
  // verdict costs 1.7e8 instructions so, 1.37e9 through the tables).
  // smallState: 0 not looked for yet, 1 in use, -1 not used.
  int smallState = 0;
  SmallParts small;
  bool latestSmall = false;  // the latest reaches was decided there
  // The names of each component, ascending. Component c holds attribute a
  // when c is in holders[holderBegin[a] .. holderBegin[a + 1]).
  std::vector<std::vector<int>> members;
  std::vector<int> holderBegin, holders;
  // Components left out feed no reach and make no dependency known. Dependency
  // d lies within homes[d] present components; component c holds every name
  // of the dependencies homed[homedBegin[c] .. homedBegin[c + 1]).
  std::vector<char> present;
  std::vector<int> homes, homedBegin, homed;
  // The components holding every name of dependency d, present or not:
  // homeOf[homeBegin[d] .. homeBegin[d + 1]), ascending; made by supportOf
  // when first needed, as the repair alone asks it.
  std::vector<int> homeBegin, homeOf;
  std::vector<int> presentHolders;  // per attribute
  // Per name, whether a present component may let it into a reach
  // (mayJoin), when joinStamp[a] is joinEpoch; a change of the components
  // present moves the epoch on.
  std::vector<char> joinable;
  std::vector<unsigned> joinStamp;
  unsigned joinEpoch = 0;
  // The dependencies found preserved since the components present last
  // changed, known until they change again.
  std::vector<int> learned;
  // Attribute a is the gate of gated[gateBegin[a] .. gateBegin[a + 1]); a
  // dependency of empty left side has none.
  std::vector<int> gateBegin, gated;
  // What dependencies of empty left side give any reach: the closure of the
  // empty set, of which the reach gets the names some present component
  // holds.
  std::vector<int> unconditionalClosure;
  // The dependencies known to be preserved: those inside one component, then
  // each one examined and found preserved. The reach of X holds the right
  // side of every one whose left side it holds, so they apply to the reach
  // itself, without a component's closure. Applied through gates and wait
  // lists, they carry the staircases (stair-2048: 28 ms, 226 ms without).
  std::vector<char> known;
  // The number of state entries (marks, nodes, counters) past which the
  // states are dropped and rebuilt from the reach when next needed.
  std::size_t budget = 0;

  // The dependency being examined: its reach, its right side, and the
  // components whose part of the reach has grown since their last visit.
  unsigned epoch = 0;
  std::vector<unsigned> reachStamp, rightStamp;
  // The reach in the order reached; the known dependencies have been applied
  // to reach[0 .. applied) and the components fed with reach[0 .. fed).
  std::vector<int> reach;
  // Per name of the reach: the component that gave it, when sourceStamp
  // says so (else it came from the start or a known dependency); and its
  // position there, set by supportOf.
  std::vector<int> reachPos, sourceOf;
  std::vector<unsigned> sourceStamp;  // sourceOf[a] holds when the epoch
  bool noting = false;                // set by noteSources
  // The dependencies by right-side name, made on first need (ensureMakers)
  // by supportOf and mayJoin.
  std::vector<int> makerBegin, makers;
  std::vector<unsigned> drawnStamp;  // per component, for supportOf
  unsigned drawnEpoch = 0;
  std::size_t applied = 0, fed = 0;
  // Only names on some right side join a reach beyond its start: once it
  // holds all rightNames of them, it can grow no more.
  std::vector<char> onRight;
  std::size_t rightNames = 0, reachOnRight = 0;
  int rightMissing = 0;

  // How often applyKnown asked whether the reach held a right side, and
  // found it held: it asks only while that pays.
  std::size_t heldAsked = 0, heldFound = 0, heldSkipped = 0;
  int live = -1;        // the dependency whose left side the reach belongs to
  bool settled = true;  // false: the reach may grow further
  // Known dependencies whose gate is in the reach wait, counting the names of
  // their left side still missing, on the lists that start at waitHead[a]
  // (valid when waitStamp[a] is the epoch).
  std::vector<reach_internal::Counter> reachCounters;
  std::vector<reach_internal::Node> reachWaits;
  std::vector<unsigned> waitStamp;
  std::vector<int> waitHead;
  std::vector<int> pending;
  std::vector<char> queued;

  // What components gave before: the part inside component R of the closure
  // of a part P of R, kept as (R, P) -> the names it adds to P, as far as
  // they fit within the budget, and forgotten all at once past it. A state
  // made afresh from a part seen before need not run again. It carries the
  // ladder, whose every reach meets the same rungs, and the page test's
  // source, whose lost reaches meet the same long closures (--explain:
  // ladder-1000 0.83e9 instructions, 11.5e9 without; page-10000 0.61e9,
  // 3.5e9 without). An answer does not depend on which components are
  // present, so it serves every drop test of a repair.
  std::vector<reach_internal::Answer> answers;
  std::vector<int> answerNames;
  // Open addressing over the answers by key: 0 free, else answer + 1. A
  // map with a node per answer spent 7% of the run on copies-4096 in
  // rehashing and freeing its nodes.
  std::vector<int> answerSlots;
  std::vector<int> part;   // the part of the component being visited
  std::vector<int> given;  // what a narrow part's closure gives, ascending
  ClosureScratch scratch;
  // The closures of single names, a bit per name, made on first need once
  // as many closures have run as there are names, when all of them fit
  // within the budget. Their union over a part lies within the part's closure,
  // so when it holds the component, or the part is one name, no closure runs;
  // on dense dependencies that is most of the time (wide-2000 with --explain:
  // 1.6e8 instructions, 4.8e8 without).
  std::vector<Bits> single;
  std::size_t closuresRun = 0;
  Bits lower;
  // The names whose single closure holds every name on a right side, found
  // as those closures are made: the closure of any set holding one is the
  // set and every such name, so a closure stops at the first it reaches
  // (page-10000 with --explain, where every name that gives anything gives
  // all 271 of them: 1.4e8 instructions in closures, 4.7e6 so).
  std::vector<char> full;
  bool anyFull = false;

  // The resumable closures of this examination; component c has
  // states[stateOf[c]] when stateStamp[c] is the generation, which moves on
  // with every examination and every drop. They carry the ladder, whose
  // reach comes back to the wide component once per rung (ladder-1000 with
  // --explain: 0.83e9 instructions, more than ten times as many with a
  // closure afresh at every visit).
  unsigned generation = 0;
  std::vector<unsigned> stateStamp;
  std::vector<unsigned> builtStamp;  // the epoch of the latest state made
  std::vector<int> visits;  // without a state, when builtStamp is the epoch

  // The names of the reach inside component c number partCount[c] when
  // partStamp[c] is the epoch. passedStamp[c] is the epoch when the
  // component was passed over, answered from a single name's closure.
  std::vector<unsigned> partStamp, passedStamp;
  std::vector<int> partCount;
  // For a name a held by many components, once made, from
  // passData[passAt[a]]: runs of (component, n, the n names of the
  // component that a's closure holds besides a), ended by -1.
  std::vector<int> passAt, passData;
  std::vector<int> stateOf;
  std::vector<char> inert;  // per component, by findInert

  // Final reaches of left sides and of the starts of reachFrom, kept while
  // the components present stay the same, as far as their bits fit within
  // the budget, forgotten all at once
  // past it. A reach is a closure operator: once a reach holds a left side
  // whose final reach R is kept, it holds R, and R is closed, so only the
  // components holding a name of the reach outside R can grow their union
  // (see takeUp). It carries the ladder, where the reach of each rung holds
  // the left side of the next (--explain on ladder-5000: 12.5 million names
  // reached one by one without it). The reaches of single names that the
  // walks over the dependencies make are kept too: on page-10000 half of
  // the names alone reach the 182 names that every long reach ends on.
  // Each is listed under the name of its start held by the fewest
  // components.
  reach_internal::KeptSets keptReaches;
  // The closures of parts that fan out (see closeByGates): names reached and
  // in the goal when stamped with closeEpoch, the queue, the waits of the
  // dependencies opened at their gates, a kept closure taken up, and the
  // closures run to their end, kept as the reaches are.
  unsigned closeEpoch = 0;
  std::vector<unsigned> closeStamp, closeGoal, closeWaitStamp;
  std::vector<int> closeQueue, closeWaitHead;
  std::vector<reach_internal::Counter> closeCounters;
  std::vector<reach_internal::Node> closeWaits;
  Bits closeOverlay;
  reach_internal::KeptSets keptClosures;
  // Names that no component was fed in this reach (see feedComponents),
  // and whether a component was visited or passed over in it.
  std::vector<int> deferred;
  bool touched = false;
  unsigned keptEpoch = 0;  // the epoch of the latest reach kept
  // The reach is that of a left side or of a start of reachFrom, with no
  // notes: it keeps its final value and may take up one kept.
  bool fromLeft = false;
  int wanted = -1;  // the dependency whose right side stamps name
  // The kept reach the current one has taken up, as bits, and how many of
  // its names lie outside the list e.reach, which holds the others.
  bool overlaid = false;
  Bits overlay;
  std::size_t overlayExtra = 0;
  // The left sides of the dependencies lost whatever the components give,
  // whose reaches a walk over every loss grows to its end (awaitLosses). A
  // reach grown so by settleOrYield stops when the closure by gates of one
  // of its visits comes to hold such a left side whose reach is not grown
  // yet (see closeByGates): that reach is grown first, kept, and taken up
  // when this one starts again. It carries the ladder numbered from the
  // top, whose walk meets each rung before the rungs above it, which each
  // rung's closure climbs (ladderr-4000 with --explain: 1.3e8 instructions,
  // 8.0e9 without). awaitFirst[a] is the first listed under name a, the one
  // of their left side held by the fewest components (awaitKey), and
  // awaitNext[d] the next after d; each left side is listed once, by one of
  // its dependencies, awaited until it stops a reach or a reach of that
  // left side is grown so.
  bool awaitAsked = false, awaitMade = false;
  bool yielding = false;
  int yieldTo = -1;  // the dependency settleOrYield stopped at
  std::vector<int> awaitFirst, awaitNext;
  std::vector<char> awaited;
  std::vector<reach_internal::State> states;
  reach_internal::MarkTable marks;
  std::vector<reach_internal::Node> nodes;
  std::vector<reach_internal::Counter> counters;
};

namespace reach_internal {

inline bool holds(const ReachEngine& e, int c, int a) {
  const std::vector<int>& members = e.members[c];
  return std::binary_search(members.begin(), members.end(), a);
}

inline bool inReach(const ReachEngine& e, int a) {
  return e.reachStamp[a] == e.epoch || (e.overlaid && hasBit(e.overlay, a));
}

// Returns the state of component c, or -1 when it has none.
inline int stateOf(const ReachEngine& e, int c) {
  return e.stateStamp[c] == e.generation ? e.stateOf[c] : -1;
}

inline void queue(ReachEngine& e, int c) {
  if (e.queued[c]) return;
  e.queued[c] = 1;
  e.pending.push_back(c);
}

// Marks attribute a reached in state s and queues it there; returns false
// when it was reached already.
inline bool mark(ReachEngine& e, int s, int a) {
  const std::size_t slot = e.marks.find(s, a);
  if (e.marks.at(slot).reached) return false;
  e.marks.at(slot).reached = true;
  const int node = static_cast<int>(e.nodes.size());
  e.nodes.push_back({a, -1});
  State& state = e.states[s];
  if (state.head < 0) {
    state.head = node;
  } else {
    e.nodes[state.tail].next = node;
  }
  state.tail = node;
  return true;
}

inline void addToReach(ReachEngine& e, int a) {
  if (inReach(e, a)) return;
  e.reachStamp[a] = e.epoch;
  e.reach.push_back(a);
  if (e.onRight[a]) ++e.reachOnRight;
  if (e.rightStamp[a] == e.epoch) --e.rightMissing;
}

// Adds attribute a to the reach as given by component c, noted for
// supportOf; the known dependencies' names go unnoted, which keeps their
// loop as lean as it was (page-10000 --explain: 2% more instructions with a
// note there).
inline void giveFrom(ReachEngine& e, int a, int c) {
  if (inReach(e, a)) return;
  addToReach(e, a);
  if (!e.noting) return;
  e.sourceStamp[a] = e.epoch;
  e.sourceOf[a] = c;
}

inline void applyToReach(ReachEngine& e, int d) {
  const DependencyTable& t = *e.table;
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    addToReach(e, t.rights[i]);
  }
}

// Returns true when the reach holds every name of the right sides: it can
// grow no more, and what is left to apply or visit need not run. Single
// reaches on few names often come there long before every known dependency
// is applied (local-1000000: 1.07e7 applied without this check, 2.8e6 with
// it; local-100000: 3.0e6 and 7.5e5).
inline bool whole(const ReachEngine& e) {
  return e.reachOnRight == e.rightNames;
}

// Returns the awaited dependency listed under name a whose left side held(b)
// holds, or -1; those no longer awaited leave the list on the way.
template <typename Held>
inline int awaitedHeld(ReachEngine& e, int a, const Held& held) {
  const DependencyTable& t = *e.table;
  int before = -1;
  for (int d = e.awaitFirst[a]; d >= 0;) {
    const int next = e.awaitNext[d];
    if (!e.awaited[d]) {
      (before < 0 ? e.awaitFirst[a] : e.awaitNext[before]) = next;
      d = next;
      continue;
    }
    bool all = true;
    for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1] && all; ++i) {
      all = held(t.lefts[i]);
    }
    if (all) return d;
    before = d;
    d = next;
  }
  return -1;
}

// Returns the name of d's left side, not empty, held by the fewest
// components, the first of them on a tie.
inline int awaitKey(const ReachEngine& e, int d) {
  const DependencyTable& t = *e.table;
  int key = -1;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const int a = t.lefts[i];
    if (key < 0 || e.holderBegin[a + 1] - e.holderBegin[a] <
                       e.holderBegin[key + 1] - e.holderBegin[key]) {
      key = a;
    }
  }
  return key;
}

// The engine changes under every call that takes a Reach&, though the
// handle itself does not.
// cppcheck-suppress constParameter
inline ReachEngine& engineOf(Reach& reach) { return *reach.engine; }

// reach_tables.cc
void ensureBuilt(ReachEngine& e);
// Forgets every answer of mayJoin.
void forgetJoins(ReachEngine& e);
// Makes makerBegin and makers, once.
void ensureMakers(ReachEngine& e);
bool smallReady(ReachEngine& e);
void stopSmall(ReachEngine& e);

// reach_answers.cc
bool passReady(ReachEngine& e, int a);
void passOn(ReachEngine& e, int a);
bool recall(ReachEngine& e, int c);
void remember(ReachEngine& e, int c, std::size_t from);
bool unionOfSingles(ReachEngine& e);

// reach_kept.cc
[[gnu::noinline]] void keepReachOf(ReachEngine& e, const int* first,
                                   const int* last);
void keepReach(ReachEngine& e);
[[gnu::noinline]] void takeUp(ReachEngine& e, const Kept& k);
bool fansOut(const ReachEngine& e);
[[gnu::noinline]] bool closeByGates(ReachEngine& e, int c);

}  // namespace reach_internal
}  // namespace fdkeeper
