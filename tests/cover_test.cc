// The minimal cover: textbook cases and its edges, then the definition
// checked on seeded random dependency sets.
#include "depend/cover.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "depend/format.h"
#include "depend/set_ops.h"
#include "tests/reference/oracle.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

std::string show(const DependencySet& dependencies) {
  std::string text;
  for (const Dependency& dependency : dependencies) {
    text += toString(dependency) + "\n";
  }
  return text;
}

TEST(Cover, Cases) {
  static const struct {
    const char* name;
    DependencySet dependencies;
    std::string cover;
  } cases[] = {
      // Silberschatz, Korth and Sudarshan's canonical cover example.
      {"A -> BC, B -> C, A -> B, AB -> C",
       {{{"A"}, {"B", "C"}},
        {{"B"}, {"C"}},
        {{"A"}, {"B"}},
        {{"A", "B"}, {"C"}}},
       "{A} -> {B}\n{B} -> {C}\n"},
      {"an extraneous left-side name",
       {{{"A", "B"}, {"C"}}, {{"A"}, {"C"}}},
       "{A} -> {C}\n"},
      {"grouped by left side",
       {{{"A"}, {"B"}}, {{"A"}, {"C"}}},
       "{A} -> {B, C}\n"},
      {"a cycle keeps every link",
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}, {{"A"}, {"C"}}},
       "{A} -> {B}\n{B} -> {C}\n{C} -> {A}\n"},
      {"trivial and empty dependencies vanish",
       {{{"A", "B"}, {"A"}}, Dependency{}},
       ""},
      {"an empty left side shrinks others",
       {{{}, {"A"}}, {{"A"}, {"B"}}, {{"A", ""}, {"C"}}},
       "{} -> {A, B}\n{\"\"} -> {C}\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cover, show(minimalCover(c.dependencies))) << c.name;
  }
}

// Past 4,096 names the closures of single names are no longer kept as bits
// but, when small, as lists: the rungs of a ladder, each with a detour that
// makes a shortcut redundant and a long left side that shrinks.
TEST(Cover, ManyNamesPastTheBitTables) {
  constexpr int kRungs = 2100;  // 2 + 2 * kRungs names
  DependencySet dependencies, expected;
  for (int i = 0; i < kRungs; ++i) {
    const std::string w = "w" + std::to_string(i);
    const std::string v = "v" + std::to_string(i);
    const std::string next = "w" + std::to_string(i + 1);
    dependencies.insert({{"a", w}, {v}});
    dependencies.insert({{"a", v, w}, {next}});
    dependencies.insert({{"a", w}, {next}});
    expected.insert({{"a", w}, {v}});
    expected.insert({{v}, {next}});
  }
  // Only the detour's last step is missing: v_i -> w_(i+1) itself.
  for (int i = 0; i < kRungs; ++i) {
    dependencies.insert(
        {{"v" + std::to_string(i)}, {"w" + std::to_string(i + 1)}});
  }
  EXPECT_TRUE(expected == minimalCover(dependencies));
}

bool implies(const DependencySet& from, const DependencySet& to) {
  for (const auto& [left, right] : to) {
    if (!isSubSet(right, oracle::closure(from, left))) return false;
  }
  return true;
}

// Equivalent to its input, single names on the right until grouped, no
// extraneous left-side name, no redundant dependency, one group per left side.
TEST(Cover, RandomSetsMeetTheDefinition) {
  constexpr std::uint32_t kFirstSeed = 20261217;
  constexpr int kInputs = 3000;
  int failures = 0;
  for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kInputs; ++seed) {
    const DependencySet f = testing_support::drawInput(seed, 0, 7).dependencies;
    const DependencySet cover = minimalCover(f);
    const std::string context = "seed " + std::to_string(seed) + "\n" +
                                show(f) + "cover:\n" + show(cover);
    EXPECT_TRUE(implies(cover, f) && implies(f, cover)) << context;
    DependencySet singles;
    for (const auto& [left, right] : cover) {
      EXPECT_FALSE(right.empty()) << context;
      for (const Attribute& name : right) {
        EXPECT_EQ(0u, left.count(name)) << context;
        singles.insert({left, {name}});
      }
    }
    for (const Dependency& single : singles) {
      DependencySet others = singles;
      others.erase(single);
      EXPECT_FALSE(implies(others, {single}))
          << "redundant " << toString(single) << "\n"
          << context;
      for (const Attribute& name : single.first) {
        AttributeSet fewer = single.first;
        fewer.erase(name);
        EXPECT_FALSE(implies(f, {{fewer, single.second}}))
            << "extraneous " << name << " in " << toString(single) << "\n"
            << context;
      }
    }
    if (HasFailure() && ++failures == 5) break;
  }
}

}  // namespace
}  // namespace fdkeeper
