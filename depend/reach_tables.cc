// The engine's tables: who holds each name, the homes and gates of the
// dependencies, the inert components; built on first need, and again when
// components join or leave.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "depend/reach.h"
#include "depend/reach_engine.h"
#include "depend/small_parts.h"
#include "depend/source.h"

namespace fdkeeper {

namespace reach_internal {

namespace {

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
  // The gates by dependency serve only to list the dependencies by gate:
  // freed then, their memory goes to the homes, which would otherwise take
  // pages of their own (mined-1000000: 550 page faults fewer; bench family:
  // throughput, plain / cat).
  {
    std::vector<int> gateOf(count);
    for (std::size_t d = 0; d < count; ++d) {
      int gate = -1;
      // Left sides ascend: on equal counts the first name is the lowest.
      for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
        if (gate < 0 || rank[t.lefts[i]] < rank[gate]) gate = t.lefts[i];
      }
      gateOf[d] = gate;
    }
    indexByOneKey(attributes, gateOf, e.gateBegin, e.gated);
  }
  findInert(e);

  e.present.resize(e.members.size(), 1);
  e.presentHolders.assign(attributes, 0);
  for (std::size_t c = 0; c < e.members.size(); ++c) {
    if (!e.present[c]) continue;
    for (int a : e.members[c]) ++e.presentHolders[a];
  }
  forgetJoins(e);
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

}  // namespace

// Builds the tables of the engine on first need.
void ensureBuilt(ReachEngine& e) {
  if (e.built) return;
  e.built = true;
  ensureMembers(e);
  build(e);
  if (e.budgetAsked) e.budget = e.askedBudget;
}

void ensureMakers(ReachEngine& e) {
  if (!e.makerBegin.empty()) return;
  const DependencyTable& t = *e.table;
  indexByKey(e.reachStamp.size(), t.rightBegin, t.rights, e.makerBegin,
             e.makers);
}

void forgetJoins(ReachEngine& e) {
  if (e.joinStamp.empty()) return;
  if (++e.joinEpoch == 0) {
    std::fill(e.joinStamp.begin(), e.joinStamp.end(), 0u);
    e.joinEpoch = 1;
  }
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

}  // namespace reach_internal

using namespace reach_internal;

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

void setPresent(Reach& reach, int c, bool present) {
  ReachEngine& e = engineOf(reach);
  ensureBuilt(e);
  if ((e.present[c] != 0) == present) return;
  stopSmall(e);
  e.present[c] = present ? 1 : 0;
  e.live = -1;

  for (const int& a : e.members[c]) e.presentHolders[a] += present ? 1 : -1;
  forgetJoins(e);
  for (int i = e.homedBegin[c]; i < e.homedBegin[c + 1]; ++i) {
    const int d = e.homed[i];
    e.homes[d] += present ? 1 : -1;
    settleKnown(e, d);
  }
  for (int d : e.learned) settleKnown(e, d);
  e.learned.clear();
  forget(e.keptReaches);
  // What is lost whatever the components give changes with them.
  e.awaitAsked = false;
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
  e.awaitAsked = false;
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
