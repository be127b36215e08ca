/*
 * Checks the set operations on attribute names, and the order in which names, sets and
 * dependencies are kept. Two tests compare the text toString prints, so a change to that format
 * fails here too. The tests share no state.
 */
#include "depend/set_ops.h"

#include <gtest/gtest.h>

#include "depend/format.h"

namespace fdkeeper {
namespace {

TEST(SetOps, UnionSectionAndSubset) {
  // The subset test runs one way only, so {} and {"A"} give true but {"A"} and {} false. In the
  // last row the empty name is a member like others: {""} differs from {}.
  static const struct {
    AttributeSet a, b, together, common;
    bool aInB;
  } cases[] = {
      {{}, {}, {}, {}, true},
      {{}, {"A"}, {"A"}, {}, true},
      {{"A"}, {}, {"A"}, {}, false},
      {{"A", "B"}, {"B", "C"}, {"A", "B", "C"}, {"B"}, false},
      {{"A", "B", "C"},
       {"B", "C", "D"},
       {"A", "B", "C", "D"},
       {"B", "C"},
       false},
      {{"A", "B"}, {"A", "B"}, {"A", "B"}, {"A", "B"}, true},
      {{"A", "C"}, {"A", "B"}, {"A", "B", "C"}, {"A"}, false},
      {{""}, {"", "A"}, {"", "A"}, {""}, true},
  };
  for (const auto& c : cases) {
    const std::string input = toString(c.a) + " " + toString(c.b);
    EXPECT_EQ(c.together, Union(c.a, c.b)) << input;
    EXPECT_EQ(c.common, Section(c.a, c.b)) << input;
    EXPECT_EQ(c.aInB, isSubSet(c.a, c.b)) << input;
  }
}

TEST(SetOps, NamesCompareAsUnsignedBytes) {
  const AttributeSet names = {"\xE9t", "a", "AB", "B", "A", "", "A\t"};
  // The byte E9 sorts last because it counts as 233; as a signed char it would be negative and
  // come first. Tab (9) puts A\t before AB.
  EXPECT_EQ("{\"\", A, A\t, AB, B, a, \xE9t}", toString(names));
}

TEST(SetOps, SetsOrderLexicographically) {
  const Decomposition components = {{"B", "C"}, {"B"}, {"A", "B"}, {"A"}, {}};
  EXPECT_EQ(
      (std::vector<AttributeSet>{{}, {"A"}, {"A", "B"}, {"B"}, {"B", "C"}}),
      std::vector<AttributeSet>(components.begin(), components.end()));

  const DependencySet dependencies = {
      {{"B"}, {"A"}}, {{"A", "B"}, {"A"}}, {{"A"}, {"C"}}, {{"A"}, {"B"}}};
  std::string order;
  for (const Dependency& d : dependencies) order += toString(d) + "; ";
  // Left sides decide first, then right sides. {A} is a prefix of {A, B}, so both its dependencies
  // come earlier.
  EXPECT_EQ("{A} -> {B}; {A} -> {C}; {A, B} -> {A}; {B} -> {A}; ", order);
}

TEST(SetOps, DuplicatesCollapse) {
  EXPECT_EQ(1u, (Decomposition{{"A", "B"}, {"B", "A"}}.size()));
  EXPECT_EQ(1u, (DependencySet{{{"A"}, {"B"}}, {{"A"}, {"B"}}}.size()));
  EXPECT_EQ(2u, (DependencySet{{{"A"}, {"B"}}, {{"A"}, {"B", "C"}}}.size()));
}

TEST(SetOps, CutCountsInAscendingOrder) {
  Decomposition d;
  // Inserted in descending order, so that cut(d, 0) giving {A, B} shows sorted position counts.
  d.insert({"B", "C"});
  d.insert({"A", "B"});
  EXPECT_EQ((AttributeSet{"A", "B"}), cut(d, 0));
  EXPECT_EQ((AttributeSet{"B", "C"}), cut(d, 1));
  EXPECT_EQ(AttributeSet{}, cut(d, 2));
  EXPECT_EQ(AttributeSet{}, cut(d, -1));
}

}  // namespace
}  // namespace fdkeeper
