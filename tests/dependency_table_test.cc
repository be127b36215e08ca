#include "depend/dependency_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "depend/format.h"

namespace fdkeeper {
namespace {

// Runs one closure on a scratch that earlier closures have used, so that
// stale counters and stamps would show.
std::string closureOf(const DependencySet& dependencies,
                      const AttributeSet& start, const AttributeSet* goal,
                      ClosureScratch& scratch) {
  const AttributeIndex index = indexAttributes(dependencies, start);
  const DependencyTable table = tabulate(index, dependencies);
  std::vector<int> numbers, goalNumbers;
  appendNumbers(index, start, numbers);
  if (goal != nullptr) appendNumbers(index, *goal, goalNumbers);
  computeClosure(table, scratch, numbers,
                 goal != nullptr ? &goalNumbers : nullptr);
  std::vector<int> reachedNumbers = scratch.reached;
  std::sort(reachedNumbers.begin(), reachedNumbers.end());
  return toString(namesOf(index, reachedNumbers));
}

TEST(DependencyTable, ClosureWithAndWithoutGoal) {
  const DependencySet chain = {
      {{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"D"}}, {{"B", "D"}, {"E"}}};
  const AttributeSet b = {"B"}, none = {}, cd = {"C", "D"};
  static const struct {
    DependencySet dependencies;
    AttributeSet start;
    const AttributeSet* goal;
    const char* want;
  } cases[] = {
      {chain, {"A"}, nullptr, "{A, B, C, D, E}"},
      // A two-name left side applies only once both names are in.
      {chain, {"C"}, nullptr, "{C, D}"},
      // With a goal the closure stops once the goal is in, not later.
      {chain, {"A"}, &b, "{A, B}"},
      {chain, {"A"}, &cd, "{A, B, C, D}"},
      {chain, {"A"}, &none, "{A}"},
      // Empty left sides apply at once; a left side holding the empty name
      // waits for it.
      {{{{}, {"X"}}, {{""}, {"Y"}}}, {}, nullptr, "{X}"},
      {{{{}, {""}}, {{""}, {"Y"}}}, {}, nullptr, "{\"\", Y}"},
      {{}, {"A", ""}, nullptr, "{\"\", A}"},
  };
  ClosureScratch scratch;
  for (const auto& c : cases) {
    std::string input = toString(c.start);
    for (const Dependency& d : c.dependencies) input += " " + toString(d);
    EXPECT_EQ(c.want, closureOf(c.dependencies, c.start, c.goal, scratch))
        << input;
  }
}

}  // namespace
}  // namespace fdkeeper
