#include "depend/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "depend/cover.h"
#include "depend/dependency_table.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

using testing_support::Draw;

constexpr int kNames = 9;

// A dependency over at most kNames names, each side a bit per name.
struct Rule {
  std::uint32_t left, right;
};

// The closure of start by rules, as bits.
std::uint32_t closureOf(const std::vector<Rule>& rules, std::uint32_t start) {
  std::uint32_t closure = start;
  for (bool grew = true; grew;) {
    grew = false;
    for (const Rule& rule : rules) {
      if ((rule.left & ~closure) == 0 && (rule.right & ~closure) != 0) {
        closure |= rule.right;
        grew = true;
      }
    }
  }
  return closure;
}

std::vector<int> membersOf(std::uint32_t bits) {
  std::vector<int> members;
  for (int a = 0; a < kNames; ++a) {
    if (bits >> a & 1u) members.push_back(a);
  }
  return members;
}

DependencyTable tableOf(std::vector<Rule> rules) {
  // Set order: by left side, then right side, each as its ascending names.
  std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
    return std::make_pair(membersOf(a.left), membersOf(a.right)) <
           std::make_pair(membersOf(b.left), membersOf(b.right));
  });
  DependencyTable t;
  for (const Rule& rule : rules) {
    t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
    t.rightBegin.push_back(static_cast<int>(t.rights.size()));
    for (int a : membersOf(rule.left)) t.lefts.push_back(a);
    for (int a : membersOf(rule.right)) t.rights.push_back(a);
  }
  t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
  t.rightBegin.push_back(static_cast<int>(t.rights.size()));
  indexUsers(t, kNames);
  return t;
}

// The rules of fds, in the numbers of the relation and above it of names
// outside it, in the source's numbers, each outside name on a bit of its own
// above kNames.
std::vector<Rule> rulesOf(const std::vector<Fd>& fds,
                          const std::vector<int>& relation) {
  const int n = static_cast<int>(relation.size());
  const auto bit = [&](int a) {
    return 1u << (a < n ? relation[a] : kNames + a);
  };
  std::vector<Rule> rules;
  for (const Fd& fd : fds) {
    Rule rule{0, 0};
    for (int a : fd.left) rule.left |= bit(a);
    rule.right = bit(fd.right);
    rules.push_back(rule);
  }
  return rules;
}

// What project answers, and what it starts from, hold of every part of the
// relation exactly what the source's dependencies do; the budget cuts off
// a projection that needs more dependencies than it allows.
TEST(Projection, RandomSourcesKeepEveryClosureOfTheRelation) {
  Draw draw{std::mt19937(7)};
  for (int round = 0; round < 300; ++round) {
    std::vector<Rule> rules;
    const int count = 1 + draw.below(12);
    for (int i = 0; i < count; ++i) {
      Rule rule{0, 0};
      for (int a = 0; a < kNames; ++a) {
        if (draw.chance(20)) rule.left |= 1u << a;
        if (draw.chance(12)) rule.right |= 1u << a;
      }
      if (rule.right != 0) rules.push_back(rule);
    }
    if (rules.empty()) continue;
    const DependencyTable cover = minimalCover(tableOf(rules), kNames);
    Projector projector = projectorOf(cover, kNames);
    for (int pick = 0; pick < 4; ++pick) {
      std::uint32_t inside = 0;
      for (int a = 0; a < kNames; ++a) {
        if (draw.chance(50)) inside |= 1u << a;
      }
      const std::vector<int> relation = membersOf(inside);
      std::vector<Fd> projected;
      ASSERT_TRUE(project(projector, relation, 16384, projected));
      const std::vector<Rule> kept = rulesOf(projected, relation);
      const std::vector<Rule> offered = rulesOf(projector.offered, relation);
      for (std::uint32_t part = 0; part < (1u << kNames); ++part) {
        if ((part & ~inside) != 0) continue;
        const std::uint32_t expected = closureOf(rules, part) & inside;
        EXPECT_EQ(closureOf(kept, part), expected)
            << "round " << round << ", part " << part;
        EXPECT_EQ(closureOf(offered, part) & inside, expected)
            << "round " << round << ", part " << part;
      }
    }
  }
}

TEST(Projection, PastTheBudgetAnswersFalse) {
  // A -> X, X -> B, X -> C onto {A, B, C}: A -> B and A -> C, two.
  const std::vector<Rule> rules = {
      {1u << 0, 1u << 3}, {1u << 3, 1u << 1}, {1u << 3, 1u << 2}};
  const DependencyTable cover = minimalCover(tableOf(rules), kNames);
  Projector projector = projectorOf(cover, kNames);
  std::vector<Fd> projected;
  EXPECT_FALSE(project(projector, {0, 1, 2}, 1, projected));
  projected.clear();
  ASSERT_TRUE(project(projector, {0, 1, 2}, 2, projected));
  EXPECT_EQ(projected.size(), 2u);
}

// The last step kills more of one right side than it adds there: a count of
// those that stay must leave them out, or the step would seem to end past a
// budget it meets. Names: a1 0, a2 1, x 2, r1 3, r2 4, y1..y3 5..7, w1..w7
// 8..14 in the relation; c 15 and e1..e3 16..18 outside. Eliminating e_k
// makes a1,x,y_k -> r2; eliminating c last makes a1,w_j -> r1 and
// a2,w_j -> r1 (14), then a1,x -> r2, which drops the three, and
// a2,x -> r2: 16 at the end, and 16 before the first step.
TEST(Projection, TheLastStepCountsOnlyTheMakersThatStay) {
  std::vector<std::pair<std::vector<int>, int>> rules = {
      {{0}, 15}, {{1}, 15}, {{2, 15}, 4}};
  for (int k = 0; k < 3; ++k) {
    rules.push_back({{0, 5 + k}, 16 + k});
    rules.push_back({{2, 16 + k}, 4});
  }
  for (int j = 0; j < 7; ++j) rules.push_back({{8 + j, 15}, 3});
  std::sort(rules.begin(), rules.end());
  constexpr std::size_t kAll = 19;
  DependencyTable t;
  for (const auto& [left, right] : rules) {
    t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
    t.rightBegin.push_back(static_cast<int>(t.rights.size()));
    t.lefts.insert(t.lefts.end(), left.begin(), left.end());
    t.rights.push_back(right);
  }
  t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
  t.rightBegin.push_back(static_cast<int>(t.rights.size()));
  indexUsers(t, kAll);
  const DependencyTable cover = minimalCover(t, kAll);
  Projector projector = projectorOf(cover, kAll);
  std::vector<int> relation(15);
  for (int a = 0; a < 15; ++a) relation[a] = a;
  std::vector<Fd> projected;
  EXPECT_FALSE(project(projector, relation, 15, projected));
  projected.clear();
  ASSERT_TRUE(project(projector, relation, 16, projected));
  std::sort(projected.begin(), projected.end());
  ASSERT_EQ(projected.size(), 16u);
  EXPECT_EQ(projected[0].left, (std::vector<int>{0, 2}));
  EXPECT_EQ(projected[0].right, 4);
  EXPECT_EQ(projected[8].left, (std::vector<int>{1, 2}));
  EXPECT_EQ(projected[8].right, 4);
}

}  // namespace
}  // namespace fdkeeper
