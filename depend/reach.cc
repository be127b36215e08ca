#include "depend/reach.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "depend/bits.h"
#include "depend/small_parts.h"
#include "depend/source.h"

namespace fdkeeper {

namespace {

// A name held by at least this many components answers them from its own
// closure when it comes first into each (see passReady).
constexpr int kManyHolders = 8;
constexpr int kPassUnmade = -1, kPassRefused = -2;
// The most names a reach leaves unfed (see feedComponents): each costs a
// look-up in every component first fed later.
constexpr std::size_t kDeferred = 4;

// A component visited this many times in one reach without a state gets a
// resumable closure at the next visit: the ladder comes back to its wide
// component once per rung and needs one, while the few visits of each
// component in a reach of wide-2000 cost less afresh (wide-2000 --explain:
// 1.0e9 instructions with a state at the second visit, 0.41e9 at the fifth).
constexpr int kPlainVisits = 4;

// A part whose names sit on this many times more left sides than they are
// gates of (and names) is closed by gates (see fansOut).
constexpr std::size_t kFanOut = 16;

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
// outside the one kept, O(s); keeping a final reach costs as much. Hence
// O((m + g) * s) a reach. Memory: the states, the kept answers, the answers
// passed on, the closures of single names, and the kept reaches and
// closures each stay within the budget, O(s).

// A marked (state, attribute) pair: whether the state's closure holds the
// attribute, and the first of the waits that its arrival ends.
struct Mark {
  int wait = -1;
  bool reached = false;
};

// Open addressing over keys (state + 1) << 32 | attribute, cleared through
// the list of slots in use, so that clearing costs what was stored.
class MarkTable {
 public:
  std::size_t size() const { return used_.size(); }

  // Returns the position of the mark of (state, attribute), made when new;
  // a later call may move every mark, so positions last until then.
  std::size_t find(int state, int attribute) {
    if (2 * (used_.size() + 1) > keys_.size()) grow();
    const std::uint64_t key = (static_cast<std::uint64_t>(state) + 1) << 32 |
                              static_cast<std::uint32_t>(attribute);
    std::size_t slot = slotOf(key);
    while (keys_[slot] != key) {
      if (keys_[slot] == 0) {
        keys_[slot] = key;
        marks_[slot] = Mark{};
        used_.push_back(slot);
        break;
      }
      slot = (slot + 1) & (keys_.size() - 1);
    }
    return slot;
  }
  Mark& at(std::size_t slot) { return marks_[slot]; }

  void clear() {
    for (std::size_t slot : used_) keys_[slot] = 0;
    used_.clear();
  }

 private:
  std::size_t slotOf(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  void grow() {
    const std::vector<std::uint64_t> keys = std::move(keys_);
    const std::vector<Mark> marks = std::move(marks_);
    const std::size_t capacity = std::max<std::size_t>(64, 2 * keys.size());
    shift_ = 64 - __builtin_ctzll(capacity);
    keys_.assign(capacity, 0);
    marks_.assign(capacity, Mark{});
    used_.clear();
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
      if (keys[slot] == 0) continue;
      std::size_t to = slotOf(keys[slot]);
      while (keys_[to] != 0) to = (to + 1) & (capacity - 1);
      keys_[to] = keys[slot];
      marks_[to] = marks[slot];
      used_.push_back(to);
    }
  }

  std::vector<std::uint64_t> keys_;  // 0: free
  std::vector<Mark> marks_;
  std::vector<std::size_t> used_;
  int shift_ = 64;
};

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

// Sets of names kept as bits, each under a start that it holds and one name
// of the start, within a budget of words past which all are forgotten.
struct Kept {
  int next;                  // the next kept under the same name, or -1
  int startBegin, startEnd;  // in starts
  std::size_t bitsAt;        // in bits
  int key;                   // the start's name it is listed under
  std::size_t size, onRight;
};

struct KeptSets {
  std::vector<Kept> kept;
  std::vector<int> head, starts;  // head per name, once one is kept
  Bits bits;
};

void forget(KeptSets& sets) {
  for (const Kept& k : sets.kept) sets.head[k.key] = -1;
  sets.kept.clear();
  sets.starts.clear();
  sets.bits.clear();
}

// Keeps a set of names under the start [first, last) and its name key, and
// returns its words (zero) to fill, or null when they exceed the budget.
std::uint64_t* keepSet(KeptSets& sets, std::size_t names, std::size_t budget,
                       const int* first, const int* last, int key,
                       std::size_t size, std::size_t onRight) {
  const std::size_t words = wordsFor(names);
  const auto startSize = static_cast<std::size_t>(last - first);
  if (sets.bits.size() + sets.starts.size() + words + startSize > budget) {
    forget(sets);
    if (words + startSize > budget) return nullptr;
  }
  if (sets.head.empty()) sets.head.assign(names, -1);
  Kept k{sets.head[key],
         static_cast<int>(sets.starts.size()),
         0,
         sets.bits.size(),
         key,
         size,
         onRight};
  sets.starts.insert(sets.starts.end(), first, last);
  k.startEnd = static_cast<int>(sets.starts.size());
  sets.bits.resize(sets.bits.size() + words, 0);
  sets.head[key] = static_cast<int>(sets.kept.size());
  sets.kept.push_back(k);
  return sets.bits.data() + k.bitsAt;
}

// Returns the first set kept under name a whose start held(b) holds, or null.
template <typename Held>
const Kept* findSet(const KeptSets& sets, int a, Held held) {
  if (sets.head.empty()) return nullptr;
  for (int k = sets.head[a]; k >= 0; k = sets.kept[k].next) {
    const Kept& kept = sets.kept[k];
    bool all = true;
    for (int i = kept.startBegin; i < kept.startEnd && all; ++i) {
      all = held(sets.starts[i]);
    }
    if (all) return &kept;
  }
  return nullptr;
}

}  // namespace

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
  // The dependencies found preserved since the components present last
  // changed, known until they change again.
  std::vector<int> learned;
  // The gate of each dependency (-1 for an empty left side); attribute a is
  // the gate of gated[gateBegin[a] .. gateBegin[a + 1]).
  std::vector<int> gate, gateBegin, gated;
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
  // The dependencies by right-side name, made on first need by supportOf.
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
  std::vector<Counter> reachCounters;
  std::vector<Node> reachWaits;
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
  std::vector<Answer> answers;
  std::vector<int> answerNames;
  // Open addressing over the answers by key: 0 free, else answer + 1. A
  // map with a node per answer spent 7% of the run on copies-4096 in
  // rehashing and freeing its nodes.
  std::vector<int> answerSlots;
  std::vector<int> part;  // the part of the component being visited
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
  KeptSets keptReaches;
  // The closures of parts that fan out (see closeByGates): names reached and
  // in the goal when stamped with closeEpoch, the queue, the waits of the
  // dependencies opened at their gates, a kept closure taken up, and the
  // closures run to their end, kept as the reaches are.
  unsigned closeEpoch = 0;
  std::vector<unsigned> closeStamp, closeGoal, closeWaitStamp;
  std::vector<int> closeQueue, closeWaitHead;
  std::vector<Counter> closeCounters;
  std::vector<Node> closeWaits;
  Bits closeOverlay;
  KeptSets keptClosures;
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
  std::vector<State> states;
  MarkTable marks;
  std::vector<Node> nodes;
  std::vector<Counter> counters;
};

namespace {

bool holds(const ReachEngine& e, int c, int a) {
  const std::vector<int>& members = e.members[c];
  return std::binary_search(members.begin(), members.end(), a);
}

// A dependency is known while a present component holds all its names; one
// with an empty right side always is.
void settleKnown(ReachEngine& e, int d) {
  const DependencyTable& t = *e.table;
  e.known[d] = e.homes[d] > 0 || t.rightBegin[d] == t.rightBegin[d + 1] ? 1 : 0;
}

// Sets the homes of every dependency, and what each component is home to:
// the components that hold every name of d, found among those holding the
// name of d held by the fewest. A dependency with an empty right side is
// at home anywhere and always known.
void findHomes(ReachEngine& e) {
  const DependencyTable& t = *e.table;
  const std::size_t count = t.leftBegin.size() - 1;
  const std::size_t attributes = e.holderBegin.size() - 1;
  std::vector<int> heldBy(attributes);
  for (std::size_t a = 0; a < attributes; ++a) {
    heldBy[a] = e.holderBegin[a + 1] - e.holderBegin[a];
  }
  const auto held = [&](int a) { return heldBy[a]; };
  // The dependencies by their rarest name, then each component marks its
  // members once and tries the dependencies whose rarest name it holds: a
  // test of a name costs a look-up instead of a search of the members
  // (page-10000 with --explain or --repair: the homes cost 4.6e7
  // instructions a build with a search per name).
  // The rarest names are kept in homes until the dependencies are listed
  // by them, and homes then counted from 0: one array the size of the
  // dependencies fewer, whose pages each cost a fault (mined-1000000: 570;
  // bench family: throughput, plain / cat).
  std::vector<int> rarestBegin, byRarest;
  std::vector<int>& rarestOf = e.homes;
  rarestOf.assign(count, -1);
  for (std::size_t d = 0; d < count; ++d) {
    if (t.rightBegin[d] == t.rightBegin[d + 1]) continue;
    int rarest = -1;
    for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
      if (rarest < 0 || held(t.lefts[i]) < held(rarest)) rarest = t.lefts[i];
    }
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      if (rarest < 0 || held(t.rights[i]) < held(rarest)) {
        rarest = t.rights[i];
      }
    }
    // A name no component holds leaves d without a home: not listed, the
    // list is as long as the dependencies that may have one (floor of
    // mined-1000000, whose one component holds one name: 580,000 listed
    // so, 4 MB, against none; bench family: throughput, plain / cat).
    if (held(rarest) > 0) rarestOf[d] = rarest;
  }
  indexByOneKey(attributes, rarestOf, rarestBegin, byRarest);
  std::fill(e.homes.begin(), e.homes.end(), 0);
  // Each component lists its dependencies as it finds them: what a
  // component is home to is asked in no particular order.
  std::vector<int> markedBy(attributes, -1);
  e.homedBegin.assign(1, 0);
  e.homed.clear();
  const auto marked = [&](int c, const std::vector<int>& list, int from,
                          int to) {
    for (int i = from; i < to; ++i) {
      if (markedBy[list[i]] != c) return false;
    }
    return true;
  };
  for (std::size_t c = 0; c < e.members.size(); ++c) {
    const int ci = static_cast<int>(c);
    for (int a : e.members[c]) markedBy[a] = ci;
    for (int a : e.members[c]) {
      for (int i = rarestBegin[a]; i < rarestBegin[a + 1]; ++i) {
        const int d = byRarest[i];
        if (!marked(ci, t.lefts, t.leftBegin[d], t.leftBegin[d + 1]) ||
            !marked(ci, t.rights, t.rightBegin[d], t.rightBegin[d + 1])) {
          continue;
        }
        e.homed.push_back(d);
        if (e.present[c]) ++e.homes[d];
      }
    }
    e.homedBegin.push_back(static_cast<int>(e.homed.size()));
  }
  e.homeBegin.clear();  // the inverse of homed, made when asked
  e.known.assign(count, 0);
  for (std::size_t d = 0; d < count; ++d) settleKnown(e, static_cast<int>(d));
  e.learned.clear();
}

// Marks the components that no dependency's left side lies within. The
// closure of a part of one applies no dependency, so it never gives a name
// and is never visited (ladder: the wide component, which every reach would
// otherwise close once per rung). Each dependency is tried by the
// components holding its gate: a component that holds its left side holds
// the gate, and the gates are those held by the fewest. Reading the lists
// of the gates, made already, takes no array the size of the dependencies
// (mined-1000000: two, of 2.3 MB each; bench family: throughput, plain /
// cat). A dependency of empty left side applies anywhere: then none is.
void findInert(ReachEngine& e) {
  const DependencyTable& t = *e.table;
  const std::size_t attributes = e.holderBegin.size() - 1;
  e.inert.assign(e.members.size(), t.unconditional.empty() ? 1 : 0);
  if (!t.unconditional.empty()) return;
  std::vector<int> markedBy(attributes, -1);
  for (std::size_t c = 0; c < e.members.size(); ++c) {
    const int ci = static_cast<int>(c);
    for (int a : e.members[c]) markedBy[a] = ci;
    for (std::size_t m = 0; m < e.members[c].size() && e.inert[c]; ++m) {
      const int a = e.members[c][m];
      for (int i = e.gateBegin[a]; i < e.gateBegin[a + 1] && e.inert[c]; ++i) {
        const int d = e.gated[i];
        bool within = true;
        for (int j = t.leftBegin[d]; j < t.leftBegin[d + 1] && within; ++j) {
          within = markedBy[t.lefts[j]] == ci;
        }
        if (within) e.inert[c] = 0;
      }
    }
  }
}

// (Re)builds every table that depends on the components.
void indexComponents(ReachEngine& e) {
  const DependencyTable& t = *e.table;
  const std::size_t attributes = e.index->names.size();
  const std::size_t count = t.leftBegin.size() - 1;
  std::vector<int> memberBegin{0}, memberList;
  for (const std::vector<int>& members : e.members) {
    memberList.insert(memberList.end(), members.begin(), members.end());
    memberBegin.push_back(static_cast<int>(memberList.size()));
  }
  indexByKey(attributes, memberBegin, memberList, e.holderBegin, e.holders);

  // Gates are the names held by the fewest components, then on the fewest
  // left sides, then the lowest. Both counts of a name in one word, made
  // once: a left name then costs one load and one compare, where the counts
  // taken afresh at each compare cost four loads (mined-1000000: 2.2 million
  // left names; bench family: throughput, plain / cat).
  std::vector<std::uint64_t> rank(attributes);
  for (std::size_t a = 0; a < attributes; ++a) {
    rank[a] =
        static_cast<std::uint64_t>(e.holderBegin[a + 1] - e.holderBegin[a])
            << 32 |
        static_cast<std::uint32_t>(t.userBegin[a + 1] - t.userBegin[a]);
  }
  e.gate.resize(count);
  for (std::size_t d = 0; d < count; ++d) {
    int gate = -1;
    // Left sides ascend: on equal counts the first name is the lowest.
    for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
      if (gate < 0 || rank[t.lefts[i]] < rank[gate]) gate = t.lefts[i];
    }
    e.gate[d] = gate;
  }
  indexByOneKey(attributes, e.gate, e.gateBegin, e.gated);
  findInert(e);

  e.present.resize(e.members.size(), 1);
  e.presentHolders.assign(attributes, 0);
  for (std::size_t c = 0; c < e.members.size(); ++c) {
    if (!e.present[c]) continue;
    for (int a : e.members[c]) ++e.presentHolders[a];
  }
  findHomes(e);
  const std::size_t components = e.members.size();
  e.queued.assign(components, 0);
  e.pending.clear();
  e.stateStamp.assign(components, 0);
  e.stateOf.assign(components, -1);
  e.builtStamp.assign(components, 0);
  e.visits.assign(components, 0);
  e.partStamp.assign(components, 0);
  e.passedStamp.assign(components, 0);
  e.partCount.assign(components, 0);
  e.drawnStamp.assign(components, 0);
  e.drawnEpoch = 0;
  e.passAt.assign(attributes, kPassUnmade);
  e.passData.clear();
  forget(e.keptReaches);
  e.live = -1;
  // One entry per name of the input, twice over: a little more than the
  // widest single closure needs, and within the size of the input's sets.
  e.budget =
      2 * (attributes + e.holders.size() + t.lefts.size() + t.rights.size()) +
      1024;
}

void build(ReachEngine& e) {
  const std::size_t attributes = e.index->names.size();
  // Without a dependency of empty left side the closure of the empty set is
  // empty, and the scratch, sized by the dependencies, waits for the first
  // closure that needs it; on few names none may (mined-1000000: 5 MB).
  if (!e.table->unconditional.empty()) {
    computeClosure(*e.table, e.scratch, {}, nullptr);
    e.unconditionalClosure = e.scratch.reached;
  }
  e.reachStamp.assign(attributes, 0);
  e.reachPos.assign(attributes, 0);
  e.sourceOf.assign(attributes, -1);
  e.sourceStamp.assign(attributes, 0);
  e.rightStamp.assign(attributes, 0);
  e.onRight.assign(attributes, 0);
  for (int a : e.table->rights) e.onRight[a] = 1;
  e.rightNames = static_cast<std::size_t>(
      std::count(e.onRight.begin(), e.onRight.end(), 1));
  e.waitStamp.assign(attributes, 0);
  e.waitHead.assign(attributes, -1);
  e.reach.reserve(attributes);
  indexComponents(e);
}

bool inReach(const ReachEngine& e, int a) {
  return e.reachStamp[a] == e.epoch || (e.overlaid && hasBit(e.overlay, a));
}

// Returns the state of component c, or -1 when it has none.
int stateOf(const ReachEngine& e, int c) {
  return e.stateStamp[c] == e.generation ? e.stateOf[c] : -1;
}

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

void queue(ReachEngine& e, int c) {
  if (e.queued[c]) return;
  e.queued[c] = 1;
  e.pending.push_back(c);
}

// Marks attribute a reached in state s and queues it there; returns false
// when it was reached already.
bool mark(ReachEngine& e, int s, int a) {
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

void addToReach(ReachEngine& e, int a) {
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
void giveFrom(ReachEngine& e, int a, int c) {
  if (inReach(e, a)) return;
  addToReach(e, a);
  if (!e.noting) return;
  e.sourceStamp[a] = e.epoch;
  e.sourceOf[a] = c;
}

void applyToReach(ReachEngine& e, int d) {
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
bool whole(const ReachEngine& e) { return e.reachOnRight == e.rightNames; }

void takeUp(ReachEngine& e, const Kept& k);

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

const Bits& singleClosure(ReachEngine& e, int a);

// A name held by many components gives each of them that holds no other
// name of the reach yet the part inside it of the name's own closure: that
// closure runs once for all of them, and the components that it gives
// nothing are not visited until a second name of theirs comes. It carries
// the fan, whose hub r1 lies in every component (fan-2000 --explain: 1.6e8
// instructions, 1.5e9 without). The answers are made on first need, as
// far as they fit within the budget; returns false for a name whose answers
// do not fit, which takes the components' visits instead.
bool passReady(ReachEngine& e, int a) {
  if (e.passAt[a] != kPassUnmade) return e.passAt[a] != kPassRefused;
  std::size_t size = e.passData.size() + 1;
  for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
    size += 2 + e.members[e.holders[i]].size();
  }
  if (size > e.budget) {
    e.passAt[a] = kPassRefused;
    return false;
  }
  e.passAt[a] = static_cast<int>(e.passData.size());
  // The closure of a alone is the one unionOfSingles keeps: where those fit,
  // it is made once for both (page-10000 with --explain: 94 of the 124
  // names passed on had theirs made again).
  const std::size_t names = e.index->names.size();
  const Bits* single = nullptr;
  if (names * wordsFor(names) <= e.budget) {
    if (e.single.empty()) e.single.resize(names);
    single = &singleClosure(e, a);
  } else {
    computeClosure(*e.table, e.scratch, {a}, nullptr);
  }
  std::vector<int>& given = e.passData;
  for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
    const int c = e.holders[i];
    const std::size_t at = given.size();
    given.push_back(c);
    given.push_back(0);
    for (int b : e.members[c]) {
      if (b != a &&
          (single != nullptr ? hasBit(*single, b) : reached(e.scratch, b))) {
        given.push_back(b);
      }
    }
    given[at + 1] = static_cast<int>(given.size() - at - 2);
    if (given[at + 1] == 0) given.resize(at);
  }
  given.push_back(-1);
  return true;
}

// Adds to the reach what a's closure gives the components passed over for it.
void passOn(ReachEngine& e, int a) {
  const std::vector<int>& given = e.passData;
  for (auto i = static_cast<std::size_t>(e.passAt[a]); given[i] >= 0;
       i += 2 + static_cast<std::size_t>(given[i + 1])) {
    const int c = given[i];
    if (!e.present[c] || e.passedStamp[c] != e.epoch || e.partCount[c] != 1) {
      continue;
    }
    for (int k = 0; k < given[i + 1]; ++k) giveFrom(e, given[i + 2 + k], c);
  }
}

// Keeps the final reach of the start [first, last), unless it has fewer
// names than it takes words to keep it, where growing it costs no more.
[[gnu::noinline]] void keepReachOf(ReachEngine& e, const int* first,
                                   const int* last) {
  if (!e.fromLeft || e.keptEpoch == e.epoch) return;
  const std::size_t attributes = e.reachStamp.size();
  const std::size_t words = wordsFor(attributes);
  const std::size_t size = e.reach.size() + e.overlayExtra;
  if (size < words || first == last) return;
  e.keptEpoch = e.epoch;
  int key = -1;
  for (const int* i = first; i != last; ++i) {
    const int a = *i;
    if (key < 0 || e.holderBegin[a + 1] - e.holderBegin[a] <
                       e.holderBegin[key + 1] - e.holderBegin[key]) {
      key = a;
    }
  }
  std::uint64_t* bits = keepSet(e.keptReaches, attributes, e.budget, first,
                                last, key, size, e.reachOnRight);
  if (bits == nullptr) return;
  if (e.overlaid) std::copy(e.overlay.begin(), e.overlay.end(), bits);
  for (int a : e.reach) {
    bits[static_cast<std::size_t>(a) >> 6] |= std::uint64_t{1} << (a & 63);
  }
}

// Keeps the final reach of the current left side.
void keepReach(ReachEngine& e) {
  if (e.live < 0) return;
  const DependencyTable& t = *e.table;
  keepReachOf(e, t.lefts.data() + t.leftBegin[e.live],
              t.lefts.data() + t.leftBegin[e.live + 1]);
}

// Takes up kept reach k, whose start the reach holds, so that it holds all
// of k: k's names join as bits, not one by one. A component holding no name
// of the reach outside k closes a part of k, which gives nothing more; the
// others are queued (visited so, they take their parts from the members),
// and the states get k's names among their members. A known dependency
// with a name outside k on its left side applies once the left side is
// reached; one within k gives nothing more either. Costs the words of k,
// the names of the reach, and the holders and users of those outside k.
[[gnu::noinline]] void takeUp(ReachEngine& e, const Kept& k) {
  const DependencyTable& t = *e.table;
  const std::size_t words = wordsFor(e.reachStamp.size());
  const auto from =
      e.keptReaches.bits.begin() + static_cast<std::ptrdiff_t>(k.bitsAt);
  e.overlay.assign(from, from + static_cast<std::ptrdiff_t>(words));
  e.overlaid = true;
  std::size_t listedIn = 0, listedOnRight = 0;
  for (int a : e.reach) {
    if (!hasBit(e.overlay, a)) continue;
    ++listedIn;
    listedOnRight += e.onRight[a] ? 1 : 0;
  }
  e.overlayExtra = k.size - listedIn;
  e.reachOnRight += k.onRight - listedOnRight;
  if (e.wanted >= 0) {
    e.rightMissing = 0;
    for (int i = t.rightBegin[e.wanted]; i < t.rightBegin[e.wanted + 1]; ++i) {
      if (!inReach(e, t.rights[i])) ++e.rightMissing;
    }
  }
  for (std::size_t s = 0; s < e.states.size(); ++s) {
    const int c = e.states[s].component;
    const int si = static_cast<int>(s);
    for (int b : e.members[c]) {
      if (hasBit(e.overlay, b) && mark(e, si, b)) {
        --e.states[s].membersMissing;
      }
    }
    queue(e, c);
  }
  const std::size_t listed = e.reach.size();
  for (std::size_t i = 0; i < listed; ++i) {
    const int b = e.reach[i];
    if (hasBit(e.overlay, b)) continue;
    for (int j = e.holderBegin[b]; j < e.holderBegin[b + 1]; ++j) {
      const int c = e.holders[j];
      if (!e.inert[c] && e.present[c]) queue(e, c);
    }
    for (int j = t.userBegin[b]; j < t.userBegin[b + 1]; ++j) {
      const int f = t.users[j];
      if (!e.known[f]) continue;
      bool within = true;
      for (int l = t.leftBegin[f]; l < t.leftBegin[f + 1] && within; ++l) {
        within = inReach(e, t.lefts[l]);
      }
      if (within) applyToReach(e, f);
    }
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

// The gate of d has been reached in state s: d applies now, or waits for
// the rest of its left side.
void open(ReachEngine& e, int s, int d) {
  const DependencyTable& t = *e.table;
  int counter = -1;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const int a = t.lefts[i];
    if (a == e.gate[d]) continue;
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

std::uint64_t answerKey(const ReachEngine& e, int c) {
  // From c + 1: from 0, a first name 0 of component 0 would leave no trace.
  std::uint64_t h = (static_cast<std::uint64_t>(c) + 1) * 0x9E3779B97F4A7C15u;
  for (int a : e.part) {
    h = (h ^ static_cast<std::uint32_t>(a)) * 0x100000001B3u;
    h ^= h >> 29;
  }
  return h;
}

// Returns the slot of the answer of key, or the free slot where it goes.
std::size_t answerSlot(const ReachEngine& e, std::uint64_t key) {
  const std::size_t mask = e.answerSlots.size() - 1;
  std::size_t slot = static_cast<std::size_t>(key ^ key >> 32) & mask;
  while (e.answerSlots[slot] != 0 &&
         e.answers[static_cast<std::size_t>(e.answerSlots[slot]) - 1].key !=
             key) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Doubles the slots, keeping them at most half full.
void growAnswers(ReachEngine& e) {
  e.answerSlots.assign(std::max<std::size_t>(64, 2 * e.answerSlots.size()), 0);
  for (std::size_t i = 0; i < e.answers.size(); ++i) {
    e.answerSlots[answerSlot(e, e.answers[i].key)] = static_cast<int>(i) + 1;
  }
}

// Adds to the reach what component c gave before for the part in e.part;
// returns false when it is not kept.
bool recall(ReachEngine& e, int c) {
  if (e.answers.empty()) return false;
  const int at = e.answerSlots[answerSlot(e, answerKey(e, c))];
  if (at == 0) return false;
  const Answer& answer = e.answers[static_cast<std::size_t>(at) - 1];
  const auto part = e.answerNames.begin();
  if (answer.component != c ||
      !std::equal(part + answer.begin, part + answer.partEnd, e.part.begin(),
                  e.part.end())) {
    return false;
  }
  for (int i = answer.partEnd; i < answer.end; ++i) {
    giveFrom(e, e.answerNames[i], c);
  }
  return true;
}

// Keeps what component c adds to the part in e.part: the names from
// e.reach[from] on.
void remember(ReachEngine& e, int c, std::size_t from) {
  const std::size_t size = e.part.size() + e.reach.size() - from;
  if (e.answerNames.size() + size > e.budget) {
    e.answers.clear();
    e.answerNames.clear();
    std::fill(e.answerSlots.begin(), e.answerSlots.end(), 0);
    if (size > e.budget) return;
  }
  if (2 * (e.answers.size() + 1) > e.answerSlots.size()) growAnswers(e);
  const std::uint64_t key = answerKey(e, c);
  int& slot = e.answerSlots[answerSlot(e, key)];
  if (slot != 0) return;
  slot = static_cast<int>(e.answers.size()) + 1;
  Answer answer{key, c, static_cast<int>(e.answerNames.size()), 0, 0};
  e.answerNames.insert(e.answerNames.end(), e.part.begin(), e.part.end());
  answer.partEnd = static_cast<int>(e.answerNames.size());
  e.answerNames.insert(e.answerNames.end(),
                       e.reach.begin() + static_cast<std::ptrdiff_t>(from),
                       e.reach.end());
  answer.end = static_cast<int>(e.answerNames.size());
  e.answers.push_back(answer);
}

// Returns the closure of the single name a, made on first need.
const Bits& singleClosure(ReachEngine& e, int a) {
  Bits& closure = e.single[a];
  if (!closure.empty()) return closure;
  const std::size_t names = e.single.size();
  closure.assign(wordsFor(names), 0);
  if (e.full.empty()) e.full.assign(names, 0);
  const bool stopped = computeClosure(*e.table, e.scratch, {a}, nullptr,
                                      nullptr, e.anyFull ? &e.full : nullptr);
  std::size_t onRight = 0;
  for (int b : e.scratch.reached) {
    setBit(closure, b);
    onRight += e.onRight[b] ? 1 : 0;
  }
  if (stopped) {
    for (std::size_t b = 0; b < names; ++b) {
      if (e.onRight[b]) setBit(closure, static_cast<int>(b));
    }
  }
  if (stopped || onRight == e.rightNames) {
    e.full[a] = 1;
    e.anyFull = true;
  }
  return closure;
}

// Sets e.lower to the union of the closures of the single names of e.part;
// returns false when they are not at hand. They are kept only when all of
// them fit within the budget, so that a union costs O(s) at most.
bool unionOfSingles(ReachEngine& e) {
  const std::size_t names = e.index->names.size();
  const std::size_t words = wordsFor(names);
  if (e.part.empty() || e.closuresRun < names || names * words > e.budget) {
    return false;
  }
  // Sized here, where they are used: an empty set for each name cost 24
  // bytes a name where they never are (copies-4096: 2 MB).
  if (e.single.empty()) e.single.resize(names);
  e.lower.assign(words, 0);
  for (int a : e.part) {
    const Bits& closure = singleClosure(e, a);
    for (std::size_t w = 0; w < closure.size(); ++w) e.lower[w] |= closure[w];
  }
  return true;
}

// Counts a visit of component c without a state in this reach.
void countVisit(ReachEngine& e, int c) {
  if (e.builtStamp[c] != e.epoch) {
    e.builtStamp[c] = e.epoch;
    e.visits[c] = 0;
  }
  ++e.visits[c];
}

// Returns true when the names of e.part sit on many more left sides than
// they are gates of: the plain closure counts down every left side holding
// a name it takes up, closeByGates only those gated by it. The ladder's
// name a, on the left side of every rung's dependency and the gate of none,
// cost each closure of a rung all of them.
bool fansOut(const ReachEngine& e) {
  const DependencyTable& t = *e.table;
  if (!t.unconditional.empty()) return false;
  std::size_t users = 0, gated = 0;
  for (int a : e.part) {
    users += static_cast<std::size_t>(t.userBegin[a + 1] - t.userBegin[a]);
    gated += static_cast<std::size_t>(e.gateBegin[a + 1] - e.gateBegin[a]);
  }
  return users > kFanOut * (gated + e.part.size());
}

// Closes the part of component c in e.part, as computeClosure does, but
// opening each dependency at its gate, and gives c the members reached. A
// closure run to its end is kept (closures are a closure operator too), and
// one that comes to hold the start of a kept closure takes it up as bits:
// then a dependency applies when a name outside it on its left side is
// taken up and finds the rest reached (those within it give nothing more).
// It carries the ladder, whose every reach closes a rung's part whose
// closure runs down every rung below (ladder-5000 with --explain: 7e8 of
// its 1e9 instructions before). No dependency has an empty left side here.
[[gnu::noinline]] void closeByGates(ReachEngine& e, int c) {
  const DependencyTable& t = *e.table;
  const std::size_t names = e.reachStamp.size();
  const std::size_t words = wordsFor(names);
  if (e.closeStamp.size() != names) {
    e.closeStamp.assign(names, 0);
    e.closeGoal.assign(names, 0);
    e.closeWaitStamp.assign(names, 0);
    e.closeWaitHead.assign(names, -1);
    e.closeEpoch = 0;
  }
  if (++e.closeEpoch == 0) {
    std::fill(e.closeStamp.begin(), e.closeStamp.end(), 0u);
    std::fill(e.closeGoal.begin(), e.closeGoal.end(), 0u);
    std::fill(e.closeWaitStamp.begin(), e.closeWaitStamp.end(), 0u);
    e.closeEpoch = 1;
  }
  const unsigned epoch = e.closeEpoch;
  const std::vector<int>& members = e.members[c];
  for (int a : members) e.closeGoal[a] = epoch;
  auto goalMissing = static_cast<std::ptrdiff_t>(members.size());
  bool overlaid = false;
  std::vector<int>& order = e.closeQueue;
  order.clear();
  e.closeCounters.clear();
  e.closeWaits.clear();
  const auto held = [&](int a) {
    return e.closeStamp[a] == epoch || (overlaid && hasBit(e.closeOverlay, a));
  };
  const auto add = [&](int a) {
    if (held(a)) return;
    e.closeStamp[a] = epoch;
    order.push_back(a);
    if (e.closeGoal[a] == epoch) --goalMissing;
  };
  const auto applyOne = [&](int d) {
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      add(t.rights[i]);
    }
  };
  const auto applyHeld = [&](int b) {
    for (int i = t.userBegin[b]; i < t.userBegin[b + 1]; ++i) {
      const int d = t.users[i];
      bool all = true;
      for (int j = t.leftBegin[d]; j < t.leftBegin[d + 1] && all; ++j) {
        all = held(t.lefts[j]);
      }
      if (all) applyOne(d);
    }
  };
  for (int a : e.part) add(a);
  std::size_t next = 0;
  while (goalMissing > 0 && next < order.size()) {
    const int a = order[next++];
    if (overlaid) {
      if (!hasBit(e.closeOverlay, a)) applyHeld(a);
      continue;
    }
    const Kept* k = findSet(e.keptClosures, a, held);
    if (k != nullptr) {
      const auto from =
          e.keptClosures.bits.begin() + static_cast<std::ptrdiff_t>(k->bitsAt);
      e.closeOverlay.assign(from, from + static_cast<std::ptrdiff_t>(words));
      overlaid = true;
      goalMissing = 0;
      for (int b : members) goalMissing += held(b) ? 0 : 1;
      // The names taken up before, a among them, again in the new way.
      for (std::size_t i = 0; i < next; ++i) {
        if (!hasBit(e.closeOverlay, order[i])) applyHeld(order[i]);
      }
      continue;
    }
    for (int i = e.gateBegin[a]; i < e.gateBegin[a + 1]; ++i) {
      const int d = e.gated[i];
      if (!waitOnMissing(t, d, a, held, epoch, e.closeCounters, e.closeWaits,
                         e.closeWaitStamp, e.closeWaitHead)) {
        applyOne(d);
      }
    }
    if (e.closeWaitStamp[a] != epoch) continue;
    for (int w = e.closeWaitHead[a]; w >= 0; w = e.closeWaits[w].next) {
      Counter& counter = e.closeCounters[e.closeWaits[w].value];
      if (--counter.missing == 0) applyOne(counter.dependency);
    }
  }
  for (int a : members) {
    if (held(a)) giveFrom(e, a, c);
  }
  if (goalMissing == 0) return;
  // Run to its end: kept under the name of the part on the fewest left
  // sides, the last to be taken up where the others are common.
  std::size_t size = 0;
  for (int a : order) size += overlaid && hasBit(e.closeOverlay, a) ? 0 : 1;
  if (overlaid) {
    for (std::uint64_t word : e.closeOverlay) {
      size += static_cast<std::size_t>(__builtin_popcountll(word));
    }
  }
  if (size < words) return;
  int key = -1;
  for (int a : e.part) {
    if (key < 0 || t.userBegin[a + 1] - t.userBegin[a] <
                       t.userBegin[key + 1] - t.userBegin[key]) {
      key = a;
    }
  }
  std::uint64_t* bits = keepSet(e.keptClosures, names, e.budget, e.part.data(),
                                e.part.data() + e.part.size(), key, size, 0);
  if (bits == nullptr) return;
  if (overlaid) std::copy(e.closeOverlay.begin(), e.closeOverlay.end(), bits);
  for (int a : order) {
    bits[static_cast<std::size_t>(a) >> 6] |= std::uint64_t{1} << (a & 63);
  }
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
    closeByGates(e, c);
  } else {
    ++e.closuresRun;
    // Stopped at a full name, the closure is the part and every name on a
    // right side.
    if (computeClosure(*e.table, e.scratch, e.part, &members, nullptr,
                       e.anyFull ? &e.full : nullptr)) {
      for (int a : members) {
        if (e.onRight[a] ||
            std::binary_search(e.part.begin(), e.part.end(), a)) {
          giveFrom(e, a, c);
        }
      }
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
      open(e, s, e.gated[i]);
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

// Returns true when dependencies d and f have the same left side.
bool sameLeft(const DependencyTable& t, int d, int f) {
  return std::equal(
      t.lefts.begin() + t.leftBegin[d], t.lefts.begin() + t.leftBegin[d + 1],
      t.lefts.begin() + t.leftBegin[f], t.lefts.begin() + t.leftBegin[f + 1]);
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
// settles.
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
  }
}

bool grow(ReachEngine& e, int d) {
  if (e.known[d]) return true;
  const DependencyTable& t = *e.table;
  if (e.live < 0 || !sameLeft(t, e.live, d)) startReach(e, d);
  e.live = d;
  e.settled = true;
  // A name outside the left side that no present component holds never
  // joins the reach: the answer needs no growth, and the reach grows only
  // when asked for (fan, ladder and dense, where every reach of a lost
  // dependency is long).
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int a = t.rights[i];
    if (!inReach(e, a) && e.presentHolders[a] == 0) {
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

// Copies the components from the source on first need: the repair's first
// question of a preserving source reads only them (copies-2048 with
// --repair: 6.7e7 instructions for the tables it would build besides).
void ensureMembers(ReachEngine& e) {
  if (e.source == nullptr || e.membersMade) return;
  e.membersMade = true;
  const std::vector<int>& begin = e.source->componentBegin;
  const std::vector<int>& names = e.source->componentNames;
  e.members.reserve(begin.size() - 1);
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    e.members.emplace_back(names.begin() + begin[c],
                           names.begin() + begin[c + 1]);
  }
}

// Builds the tables of the engine on first need.
void ensureBuilt(ReachEngine& e) {
  if (e.built) return;
  e.built = true;
  ensureMembers(e);
  build(e);
  if (e.budgetAsked) e.budget = e.askedBudget;
}

// Returns true when the small parts are in use, finding them on the first
// call. Not where the dependencies outnumber the names 32 to 1: their parts
// would be too dense for masks (mined-1000000: 1,000,000 dependencies on one
// part of 60 names), and finding them would cost a pass over the input.
bool smallReady(ReachEngine& e) {
  if (e.smallState == 0) {
    const DependencyTable& t = *e.table;
    const std::size_t names = e.index->names.size();
    e.smallState = -1;
    if (t.leftBegin.size() - 1 <= 32 * names) {
      if (e.source != nullptr && !e.membersMade) {
        makeSmallParts(e.small, names, t, e.source->componentBegin,
                       e.source->componentNames);
      } else {
        std::vector<int> begin(1, 0), members;
        for (const std::vector<int>& c : e.members) {
          members.insert(members.end(), c.begin(), c.end());
          begin.push_back(static_cast<int>(members.size()));
        }
        makeSmallParts(e.small, names, t, begin, members);
      }
      if (e.small.usable) e.smallState = 1;
    }
  }
  return e.smallState == 1;
}

// Stops using the small parts for good: components leave or join, or
// sources are noted, which the masks do not follow.
void stopSmall(ReachEngine& e) {
  if (e.smallState == 1) e.small = SmallParts{};
  e.smallState = -1;
  e.latestSmall = false;
}

}  // namespace

// The engine changes under every call that takes a Reach&, though the
// handle itself does not.
// cppcheck-suppress constParameter
ReachEngine& engineOf(Reach& reach) { return *reach.engine; }

Reach::Reach() = default;
Reach::Reach(Reach&&) noexcept = default;
Reach& Reach::operator=(Reach&&) noexcept = default;
Reach::~Reach() = default;

Reach makeReach(AttributeIndex index, const DependencySet& dependencies,
                std::vector<std::vector<int>> components) {
  Reach reach;
  reach.engine = std::make_unique<ReachEngine>();
  ReachEngine& e = *reach.engine;
  e.ownIndex = std::move(index);
  e.ownTable = tabulate(e.ownIndex, dependencies);
  e.index = &e.ownIndex;
  e.table = &e.ownTable;
  e.members = std::move(components);
  return reach;
}

Reach makeReach(const Source& source) {
  Reach reach;
  reach.engine = std::make_unique<ReachEngine>();
  ReachEngine& e = *reach.engine;
  e.index = &source.index;
  e.table = &source.dependencies;
  e.source = &source;
  return reach;
}

Reach makeReach(const AttributeIndex& index, const DependencyTable& table,
                std::vector<std::vector<int>> components) {
  Reach reach;
  reach.engine = std::make_unique<ReachEngine>();
  ReachEngine& e = *reach.engine;
  e.index = &index;
  e.table = &table;
  e.members = std::move(components);
  return reach;
}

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

namespace {

// Grows the latest reach of the engine's tables to its end.
void settle(ReachEngine& e) {
  if (e.settled) return;
  // No name is stamped as wanted: the reach grows to its end.
  e.rightMissing = 1;
  run(e);
  e.settled = true;
  keepReach(e);
}

}  // namespace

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

void noteSources(Reach& reach) {
  ReachEngine& e = engineOf(reach);
  stopSmall(e);
  ensureBuilt(e);
  if (e.noting) return;
  e.noting = true;
  e.live = -1;  // a reach begun before has no notes
}

bool supportOf(Reach& reach, int d, std::vector<int>& components) {
  ReachEngine& e = engineOf(reach);
  const DependencyTable& t = *e.table;
  components.clear();
  if (!e.noting || e.latestSmall) return false;
  // The reach must be the one of d's left side.
  if (e.live < 0 || !sameLeft(t, e.live, d)) return false;
  if (e.makerBegin.empty()) {
    indexByKey(e.reachStamp.size(), t.rightBegin, t.rights, e.makerBegin,
               e.makers);
  }
  if (e.homeBegin.empty()) {
    indexByKey(t.leftBegin.size() - 1, e.homedBegin, e.homed, e.homeBegin,
               e.homeOf);
  }
  for (std::size_t pos = 0; pos < e.reach.size(); ++pos) {
    e.reachPos[e.reach[pos]] = static_cast<int>(pos);
  }
  // Back from the right side, latest name first: a name that component c
  // gave came from c's names reached before it, a superset of the part c
  // closed; one that a known dependency gave, from a present component
  // holding all of that dependency, whose names reached before it hold
  // the left side. So each component is read once, at its latest name.
  std::vector<char> needed(e.reach.size(), 0);
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    const int a = t.rights[i];
    if (!inReach(e, a)) return false;
    needed[static_cast<std::size_t>(e.reachPos[a])] = 1;
  }
  if (++e.drawnEpoch == 0) {
    std::fill(e.drawnStamp.begin(), e.drawnStamp.end(), 0u);
    e.drawnEpoch = 1;
  }
  const auto first = t.lefts.begin() + t.leftBegin[d];
  const auto last = t.lefts.begin() + t.leftBegin[d + 1];
  // Returns a present component holding a known dependency that makes a
  // from names reached before it, or -1.
  const auto homeMaking = [&](int a, int pos) {
    for (int i = e.makerBegin[a]; i < e.makerBegin[a + 1]; ++i) {
      const int f = e.makers[i];
      if (!e.known[f] || e.homes[f] == 0) continue;
      bool before = true;
      for (int j = t.leftBegin[f]; j < t.leftBegin[f + 1] && before; ++j) {
        const int b = t.lefts[j];
        before = inReach(e, b) && e.reachPos[b] < pos;
      }
      if (!before) continue;
      for (int j = e.homeBegin[f]; j < e.homeBegin[f + 1]; ++j) {
        if (e.present[e.homeOf[j]]) return e.homeOf[j];
      }
    }
    return -1;
  };
  for (std::size_t pos = e.reach.size(); pos-- > 0;) {
    if (!needed[pos]) continue;
    const int a = e.reach[pos];
    int c = -1;
    if (e.sourceStamp[a] == e.epoch) {
      c = e.sourceOf[a];
    } else if (std::binary_search(first, last, a)) {
      continue;
    } else {
      c = homeMaking(a, static_cast<int>(pos));
      // Known from an earlier reach alone: its own sources are gone.
      if (c < 0) return false;
    }
    if (e.drawnStamp[c] == e.drawnEpoch) continue;
    e.drawnStamp[c] = e.drawnEpoch;
    components.push_back(c);
    for (int b : e.members[c]) {
      if (inReach(e, b) && e.reachPos[b] < static_cast<int>(pos)) {
        needed[static_cast<std::size_t>(e.reachPos[b])] = 1;
      }
    }
  }
  std::sort(components.begin(), components.end());
  return true;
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

void setPresent(Reach& reach, int c, bool present) {
  ReachEngine& e = engineOf(reach);
  ensureBuilt(e);
  if ((e.present[c] != 0) == present) return;
  stopSmall(e);
  e.present[c] = present ? 1 : 0;
  e.live = -1;

  for (const int& a : e.members[c]) e.presentHolders[a] += present ? 1 : -1;
  for (int i = e.homedBegin[c]; i < e.homedBegin[c + 1]; ++i) {
    const int d = e.homed[i];
    e.homes[d] += present ? 1 : -1;
    settleKnown(e, d);
  }
  for (int d : e.learned) settleKnown(e, d);
  e.learned.clear();
  forget(e.keptReaches);
}

bool isPresent(const Reach& reach, int c) {
  // Every component is present until setPresent, which builds the tables.
  return !reach.engine->built || reach.engine->present[c] != 0;
}

void addComponents(Reach& reach, std::vector<std::vector<int>> components) {
  ReachEngine& e = engineOf(reach);
  stopSmall(e);
  ensureBuilt(e);
  for (std::vector<int>& members : components) {
    e.members.push_back(std::move(members));
  }
  indexComponents(e);
}

const AttributeIndex& indexOf(const Reach& reach) {
  return *reach.engine->index;
}

const DependencyTable& tableOf(const Reach& reach) {
  return *reach.engine->table;
}

const std::vector<std::vector<int>>& componentsOf(const Reach& reach) {
  ensureMembers(*reach.engine);
  return reach.engine->members;
}

std::pair<const int*, const int*> holdersOf(const Reach& reach, int a) {
  ensureBuilt(*reach.engine);
  const ReachEngine& e = *reach.engine;
  const int* holders = e.holders.data();
  return {holders + e.holderBegin[a], holders + e.holderBegin[a + 1]};
}

ClosureScratch& scratchOf(Reach& reach) { return reach.engine->scratch; }

void setBudget(Reach& reach, std::size_t budget) {
  ReachEngine& e = engineOf(reach);
  // A budget is for tests of the states, which the masks would bypass.
  stopSmall(e);
  e.askedBudget = budget;
  e.budgetAsked = true;
  if (e.built) e.budget = budget;
}

}  // namespace fdkeeper
