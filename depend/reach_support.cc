// The components that brought a preserved dependency's right side into
// its reach, for the repair's drop tests.

#include <algorithm>
#include <vector>

#include "depend/reach.h"
#include "depend/reach_engine.h"

namespace fdkeeper {

using namespace reach_internal;

bool supportOf(Reach& reach, int d, std::vector<int>& components) {
  ReachEngine& e = engineOf(reach);
  const DependencyTable& t = *e.table;
  components.clear();
  if (!e.noting || e.latestSmall) return false;
  // The reach must be the one of d's left side.
  if (e.live < 0 || !sameLeft(t, e.live, d)) return false;
  ensureMakers(e);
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

}  // namespace fdkeeper
