#include "depend/derivation.h"

#include <algorithm>

namespace fdkeeper {

Derivation derive(const DependencyTable& table, DerivationScratch& scratch,
                  const std::vector<int>& start) {
  computeClosure(table, scratch.closure, start, nullptr, nullptr, nullptr,
                 &scratch.makers);
  const std::vector<int>& order = scratch.closure.reached;
  Derivation derivation;
  derivation.closure = order;
  std::sort(derivation.closure.begin(), derivation.closure.end());
  // The names a dependency adds come one after another in the closure's
  // order, since it adds them all when it applies.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int d = scratch.makers[i];
    if (d < 0) continue;
    if (derivation.steps.empty() || derivation.steps.back().dependency != d) {
      derivation.steps.push_back({d, {}});
    }
    derivation.steps.back().added.push_back(order[i]);
  }
  for (DerivationStep& step : derivation.steps) {
    std::sort(step.added.begin(), step.added.end());
  }
  return derivation;
}

std::vector<int> proof(const DependencyTable& table, DerivationScratch& scratch,
                       const std::vector<int>& start,
                       const std::vector<int>& goal, bool& found,
                       std::size_t limit) {
  computeClosure(table, scratch.closure, start, &goal, nullptr, nullptr,
                 &scratch.makers);
  found = std::all_of(goal.begin(), goal.end(),
                      [&](int a) { return reached(scratch.closure, a); });
  if (!found) return {};
  const std::size_t names = table.userBegin.size() - 1;
  const std::size_t dependencies = table.leftBegin.size() - 1;
  if (scratch.makerOf.size() != names) scratch.makerOf.assign(names, -1);
  if (scratch.usedStamp.size() != dependencies) {
    scratch.usedStamp.assign(dependencies, 0);
    scratch.epoch = 0;
  }
  if (++scratch.epoch == 0) {
    std::fill(scratch.usedStamp.begin(), scratch.usedStamp.end(), 0u);
    scratch.epoch = 1;
  }
  const std::vector<int>& reachedNames = scratch.closure.reached;
  for (std::size_t i = 0; i < reachedNames.size(); ++i) {
    scratch.makerOf[reachedNames[i]] = scratch.makers[i];
  }
  // Back from the goal: each name's maker, then the makers of that maker's
  // left side, each dependency once. A maker applied before every name it
  // made, so sorting the dependencies by when they applied gives an order
  // in which each finds its left side reached.
  // The makers of the goal come first: the one of them applied last is the
  // last of the whole proof, as every other one applied before some maker
  // of the goal that needs it.
  std::vector<int> used;
  std::vector<int>& pending = scratch.pending;
  pending.clear();
  const auto use = [&](int a) {
    const int d = scratch.makerOf[a];
    if (d < 0 || scratch.usedStamp[d] == scratch.epoch) return;
    scratch.usedStamp[d] = scratch.epoch;
    used.push_back(d);
    pending.insert(pending.end(), table.lefts.begin() + table.leftBegin[d],
                   table.lefts.begin() + table.leftBegin[d + 1]);
  };
  for (int a : goal) use(a);
  while (!pending.empty() && used.size() <= limit) {
    const int a = pending.back();
    pending.pop_back();
    use(a);
  }
  // The position at which each dependency applied: that of the first name
  // it added, which the makers list in order.
  std::vector<std::pair<std::size_t, int>> byTime;
  byTime.reserve(used.size());
  for (std::size_t i = 0;
       i < reachedNames.size() && byTime.size() < used.size(); ++i) {
    const int d = scratch.makers[i];
    if (d >= 0 && scratch.usedStamp[d] == scratch.epoch) {
      scratch.usedStamp[d] = 0;
      byTime.emplace_back(i, d);
    }
  }
  std::vector<int> ordered;
  ordered.reserve(byTime.size());
  for (const auto& entry : byTime) ordered.push_back(entry.second);
  return ordered;
}

}  // namespace fdkeeper
