#include "depend/closure.h"

#include <gtest/gtest.h>

#include "depend/format.h"
#include "tests/reference/literal.h"

namespace fdkeeper {
namespace {

TEST(Closure, Cases) {
  const DependencySet chain = {
      {{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C", "D"}, {"E"}}};
  static const struct {
    DependencySet dependencies;
    AttributeSet start, want;
  } cases[] = {
      {{}, {"A", "B"}, {"A", "B"}},
      {chain, {}, {}},
      {chain, {"A"}, {"A", "B", "C"}},
      {chain, {"A", "D"}, {"A", "B", "C", "D", "E"}},
      // ({A}, {C}) comes first but applies only after ({B}, {A}).
      {{{{"A"}, {"C"}}, {{"B"}, {"A"}}}, {"B"}, {"A", "B", "C"}},
      // An empty left side applies at once; the empty dependency adds nothing.
      {{{{}, {"X"}}, {{}, {}}}, {}, {"X"}},
      // A left side holding the empty name needs the empty name in the result.
      {{{{""}, {"B"}}}, {"A"}, {"A"}},
      {{{{""}, {"B"}}, {{"A"}, {""}}}, {"A"}, {"", "A", "B"}},
      {{{{"A"}, {"A"}}, {{"A"}, {"B"}}}, {"A"}, {"A", "B"}},
  };
  for (const auto& c : cases) {
    std::string input = toString(c.start) + " under";
    for (const Dependency& d : c.dependencies) input += " " + toString(d);
    EXPECT_EQ(toString(c.want), toString(closed(c.dependencies, c.start)))
        << input;
    EXPECT_EQ(toString(c.want),
              toString(literal::closed(c.dependencies, c.start)))
        << input;
  }
}

}  // namespace
}  // namespace fdkeeper
