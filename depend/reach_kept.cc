// Final reaches and closures kept as bits, taken up whole by a later reach
// or closure that holds their start; and the closure by gates of a part
// that fans out.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "depend/bits.h"
#include "depend/kept_sets.h"
#include "depend/reach_engine.h"

namespace fdkeeper {

namespace reach_internal {

namespace {

// A part whose names sit on this many times more left sides than they are
// gates of (and names) is closed by gates (see fansOut).
constexpr std::size_t kFanOut = 16;

}  // namespace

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
//
// A closure of a reach that may stop (settleOrYield) that comes to hold the
// left side of an awaited dependency stops, gives nothing, queues c again
// and returns false: the reach stops for that dependency, whose reach then
// closes its own part first and keeps that closure for this one's, run
// again, to take up. The ladder numbered from the top meets each rung's
// closure, which climbs every rung above, before the rungs above (see
// awaitFirst; ladderr-4000 with --explain: 1.3e8 instructions, 2.2e9 with a
// reach stopped only once it holds such a left side itself, the rungs'
// closures run first all the same).
[[gnu::noinline]] bool closeByGates(ReachEngine& e, int c) {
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
  const bool yielding = e.yielding && !e.overlaid;
  std::size_t next = 0;
  while (goalMissing > 0 && next < order.size()) {
    const int a = order[next++];
    if (yielding && e.awaitFirst[a] >= 0) {
      const int f = awaitedHeld(e, a, held);
      if (f >= 0) {
        e.yieldTo = f;
        queue(e, c);
        return false;
      }
    }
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
  if (goalMissing == 0) return true;
  // Run to its end: kept under the name of the part on the fewest left
  // sides, the last to be taken up where the others are common.
  std::size_t size = 0;
  for (int a : order) size += overlaid && hasBit(e.closeOverlay, a) ? 0 : 1;
  if (overlaid) {
    for (std::uint64_t word : e.closeOverlay) {
      size += static_cast<std::size_t>(__builtin_popcountll(word));
    }
  }
  if (size < words) return true;
  int key = -1;
  for (int a : e.part) {
    if (key < 0 || t.userBegin[a + 1] - t.userBegin[a] <
                       t.userBegin[key + 1] - t.userBegin[key]) {
      key = a;
    }
  }
  std::uint64_t* bits = keepSet(e.keptClosures, names, e.budget, e.part.data(),
                                e.part.data() + e.part.size(), key, size, 0);
  if (bits == nullptr) return true;
  if (overlaid) std::copy(e.closeOverlay.begin(), e.closeOverlay.end(), bits);
  for (int a : order) {
    bits[static_cast<std::size_t>(a) >> 6] |= std::uint64_t{1} << (a & 63);
  }
  return true;
}

}  // namespace reach_internal

}  // namespace fdkeeper
