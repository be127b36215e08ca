#include "depend/preserve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "depend/format.h"
#include "depend/reach.h"
#include "depend/source.h"
#include "tests/reference/literal.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

TEST(Preserve, Cases) {
  const Decomposition abBc = {{"A", "B"}, {"B", "C"}};
  static const struct {
    const char* name;
    Decomposition decomposition;
    DependencySet dependencies;
    bool want;
  } cases[] = {
      {"chain within components", abBc, {{{"A"}, {"B"}}, {{"B"}, {"C"}}}, true},
      {"reach stays short", {{"A", "B"}, {"A", "C"}}, {{{"B"}, {"C"}}}, false},
      // C -> A reaches B at {B, C} and needs a second pass to reach A at {A,
      // B}.
      {"second pass",
       abBc,
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}},
       true},
      {"no dependencies", abBc, {}, true},
      {"empty dependency", abBc, {{}}, true},
      {"empty decomposition, trivial dependency",
       {},
       {{{"A", "B"}, {"A"}}},
       true},
      {"empty decomposition", {}, {{{"A"}, {"B"}}}, false},
      {"first failure decides",
       abBc,
       {{{"A"}, {"B"}}, {{"A"}, {"C"}}, {{"C"}, {"A"}}},
       false},
      {"empty name unreachable", abBc, {{{"A"}, {""}}}, false},
      {"empty name in a component", {{"", "A"}}, {{{"A"}, {""}}}, true},
      // Only the closure of the empty set puts A into B's reach.
      {"empty left side through a one-name component",
       {{"A"}},
       {{{}, {"A"}}, {{"B"}, {"A"}}},
       true},
      {"single-name components add nothing",
       {{"A"}, {"B"}},
       {{{"A"}, {"B"}}},
       false},
      // Street, City -> Zip and Zip -> City, split into {Street, Zip}, {City,
      // Zip}.
      {"city street zip",
       {{"Street", "Zip"}, {"City", "Zip"}},
       {{{"City", "Street"}, {"Zip"}}, {{"Zip"}, {"City"}}},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, preserve(c.decomposition, c.dependencies)) << c.name;
    EXPECT_EQ(c.want, literal::preserve(c.decomposition, c.dependencies))
        << c.name;
  }
}

// A budget of 0 drops every closure after each visit; a component whose
// closure waited for a name must still take it up once it arrives. Here
// {G, X, Y} waits for X with G, X -> W, and {S, X} then brings X through V,
// a name of no component; X opens no dependency by itself.
TEST(Preserve, RebuiltClosuresTakeUpLateNames) {
  const Decomposition d = {{"G", "X", "Y"}, {"S", "X"}};
  const DependencySet dependencies = {{{"G", "S"}, {"Y"}},
                                      {{"S"}, {"V"}},
                                      {{"V"}, {"X"}},
                                      {{"G", "X"}, {"W"}},
                                      {{"W"}, {"Y"}}};
  const auto show = [](const std::vector<Loss>& losses) {
    std::string text;
    for (const Loss& loss : losses) text += toString(loss.dependency) + "; ";
    return text;
  };
  const std::string want =
      "{G, X} -> {W}; {S} -> {V}; {V} -> {X}; {W} -> {Y}; ";
  EXPECT_EQ(want, show(lostDependencies(d, dependencies, false)));
  EXPECT_EQ(want, show(lostDependenciesWithin(d, dependencies, false, 0)));
}

TEST(Preserve, LossesCarryTheirReach) {
  const Decomposition d = {{"A", "B"}, {"A", "C"}, {"D", "E"}};
  const DependencySet dependencies = {
      {{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"D"}, {"E"}}, {{"E"}, {"A"}}};
  std::string all;
  for (const Loss& loss : lostDependencies(d, dependencies, false)) {
    all += toString(loss.dependency) + " reach " + toString(loss.reach) + "; ";
  }
  EXPECT_EQ("{B} -> {C} reach {B}; {E} -> {A} reach {E}; ", all);
  const std::vector<Loss> first = lostDependencies(d, dependencies, true);
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ("{B} -> {C}", toString(first[0].dependency));
}

TEST(Preserve, LossReachIsFinalEvenWithFirstOnly) {
  // A -> E is lost after its reach has crossed three components.
  const Decomposition d = {{"A", "B"}, {"B", "C"}, {"C", "D"}};
  const DependencySet dependencies = {
      {{"A"}, {"B"}}, {{"A"}, {"E"}}, {{"B"}, {"C"}}, {{"C"}, {"D"}}};
  for (const bool firstOnly : {true, false}) {
    const std::vector<Loss> losses =
        lostDependencies(d, dependencies, firstOnly);
    ASSERT_EQ(1u, losses.size());
    EXPECT_EQ("{A} -> {E}", toString(losses[0].dependency));
    EXPECT_EQ("{A, B, C, D}", toString(losses[0].reach));
  }
}

// The hub h lies in ten components, so its own closure answers each of
// them at once, and the reach passes them over until another of their names
// comes. p comes through {k, p}, opens no dependency itself (h is the gate
// of h,p -> u, being held by fewer components) and must still bring {h, p, q}
// to a visit: u, then q, follow from h and p there.
TEST(Preserve, HubPassedOverIsVisitedWhenItsPartGrows) {
  Decomposition d = {{"h", "p", "q"}, {"k", "p"}};
  for (int i = 0; i < 9; ++i) d.insert({"h", "x" + std::to_string(i)});
  for (int i = 0; i < 11; ++i) d.insert({"p", "z" + std::to_string(i)});
  const DependencySet dependencies = {
      {{"h"}, {"t"}},       {{"t"}, {"x3"}},    {{"k"}, {"p"}},
      {{"h", "p"}, {"u"}},  {{"u"}, {"q"}},     {{"h", "k"}, {"q"}},
      {{"h", "k"}, {"x3"}}, {{"h", "k"}, {"t"}}};
  std::string all;
  for (const Loss& loss : lostDependencies(d, dependencies, false)) {
    all += toString(loss.dependency) + " reach " + toString(loss.reach) + "\n";
  }
  EXPECT_EQ(
      "{h} -> {t} reach {h, x3}\n"
      "{h, k} -> {t} reach {h, k, p, q, x3}\n"
      "{h, p} -> {u} reach {h, p, q, x3}\n"
      "{t} -> {x3} reach {t}\n"
      "{u} -> {q} reach {u}\n",
      all);
  EXPECT_FALSE(literal::preserve(d, dependencies));
  EXPECT_EQ(literal::reach(d, dependencies, {"h", "k"}),
            AttributeSet({"h", "k", "p", "q", "x3"}));
}

// A ladder: a wide component of the rungs' names w, rungs {a, w_i, w_i+1}
// and a -> ... through names v in no component, so that the reach of each
// rung holds the left side of the next and every closure of a rung runs
// down the rest of it, and a sits on every rung's left side; some rungs also
// lead back to an earlier name, so that a reach taken up from the next rung
// must still grow. Walked from either end, the reaches taken up from those kept
// and the closures taken up from those kept must give each loss its literal
// reach.
TEST(Preserve, LadderReachesTakenUpAreTheLiteralOnes) {
  const int rungs = 40;
  const auto w = [](int i) { return "w" + std::to_string(i); };
  const auto v = [](int i) { return "v" + std::to_string(i); };
  Decomposition d;
  AttributeSet wide;
  DependencySet dependencies;
  for (int i = 1; i <= rungs; ++i) wide.insert(w(i));
  d.insert(wide);
  for (int i = 1; i < rungs; ++i) {
    d.insert({"a", w(i), w(i + 1)});
    dependencies.insert({{"a", w(i)}, {v(i)}});
    dependencies.insert({{v(i)}, {w(i + 1)}});
    if (i % 7 == 0) {
      d.insert({"a", w(i), w(i - 5)});
      dependencies.insert({{"a", w(i)}, {"u" + std::to_string(i)}});
      dependencies.insert({{"u" + std::to_string(i)}, {w(i - 5)}});
    }
    if (i % 9 == 0) dependencies.insert({{"a", w(i)}, {w(rungs), "z"}});
    // a on many more left sides than it is the gate of: a rung's part is
    // closed by gates.
    dependencies.insert({{"a", "x" + std::to_string(i)}, {"y"}});
  }
  std::map<AttributeSet, AttributeSet> literalReaches;
  const Source source = numberSource(d, dependencies);
  std::vector<Dependency> listed(dependencies.begin(), dependencies.end());
  for (const bool descending : {false, true}) {
    int lost = 0;
    forEachLoss(
        source, false,
        [&](int f, const LostReach& reach) {
          ++lost;
          const AttributeSet& left = listed[f].first;
          auto known = literalReaches.find(left);
          if (known == literalReaches.end()) {
            known = literalReaches
                        .emplace(left, literal::reach(d, dependencies, left))
                        .first;
          }
          const AttributeSet& want = known->second;
          EXPECT_EQ(want, namesOf(source.index, reachNames(reach)))
              << toString(listed[f]) << (descending ? " descending" : "");
          EXPECT_EQ(want.size(), reachSize(reach));
          for (const std::string& name : listed[f].second) {
            const int a = numberOf(source.index, name);
            EXPECT_EQ(want.count(name) == 1, reachHolds(reach, a)) << name;
          }
        },
        kSizedBudget, descending);
    EXPECT_GT(lost, rungs);
  }
}

// The reach of {m} is kept: {m, g}, g coming through {m, g} from m -> v ->
// g, v in no component. The reach of {a, m} takes it up, so g joins as
// bits and is never fed; b comes later through {a, b}, opens nothing (g,
// held by fewer components, is the gate of g,b -> r) and must still bring
// {g, b, r} to a visit, where r follows. Walked from the last dependency,
// with the reach of {m} found and kept before {a, m} is asked; m also
// lies in a component of 70 names, so that the engine's tables decide.
TEST(Preserve, KeptReachTakenUpLeavesItsGatesOpen) {
  AttributeSet pad = {"m"};
  for (int i = 0; i < 70; ++i) pad.insert("p" + std::to_string(i));
  const Decomposition d = {
      {"m", "g"}, {"g", "b", "r"}, {"a", "b"}, {"b", "q"}, pad};
  const DependencySet dependencies = {{{"m"}, {"v"}},      {{"v"}, {"g"}},
                                      {{"a"}, {"u"}},      {{"u"}, {"b"}},
                                      {{"g", "b"}, {"r"}}, {{"a", "m"}, {"r"}},
                                      {{"m"}, {"z"}},      {{"a"}, {"zz"}}};
  const Source source = numberSource(d, dependencies);
  const std::vector<Dependency> listed(dependencies.begin(),
                                       dependencies.end());
  for (const bool descending : {false, true}) {
    std::string lost, want;
    for (const Dependency& dependency : listed) {
      const AttributeSet reach =
          literal::reach(d, dependencies, dependency.first);
      if (!std::includes(reach.begin(), reach.end(), dependency.second.begin(),
                         dependency.second.end())) {
        want += toString(dependency) + " reach " + toString(reach) + "\n";
      }
    }
    std::vector<std::string> found;
    forEachLoss(
        source, false,
        [&](int f, const LostReach& reach) {
          found.push_back(toString(listed[f]) + " reach " +
                          toString(namesOf(source.index, reachNames(reach))) +
                          "\n");
        },
        kSizedBudget, descending);
    if (descending) std::reverse(found.begin(), found.end());
    for (const std::string& line : found) lost += line;
    EXPECT_EQ(want, lost) << (descending ? "descending" : "ascending");
  }
}

// A source of disjoint pieces decides each piece alone: on single words
// when it has at most 64 names, through the engine's tables past that. A
// piece p of each size and a piece q of 9 names here, chains with some left
// sides of two names and a name z in no component, lose some dependencies
// and keep others; the losses, their reaches and the reaches of starts
// within a piece and across two must be the literal ones, also under a
// budget of 0, which keeps to the tables.
TEST(Preserve, DisjointPiecesOfEverySize) {
  for (const int size : {20, 64, 65}) {
    Decomposition d;
    DependencySet dependencies;
    for (const std::string piece : {"p", "q"}) {
      const int chain = (piece == "p" ? size : 9) - 1;  // and z
      const auto name = [&](int i) {
        return piece + std::to_string(i % chain);
      };
      for (int i = 0; i + 1 < chain; ++i) {
        dependencies.insert({{name(i)}, {name(i + 1)}});
        if (i % 3 == 0) {
          dependencies.insert({{name(i), name(i + 2)}, {name(i + 5)}});
        }
        if (i % 4 != 3) d.insert({name(i), name(i + 1), name(i + 3)});
      }
      dependencies.insert({{name(1)}, {piece + "z"}});
      dependencies.insert({{piece + "z"}, {name(0)}});
    }
    // The literal test is slow past a few dozen names: the tables, which the
    // agreement tests hold to it, stand in for it on the wide pieces.
    std::vector<Loss> want;
    if (size > 20) {
      want = lostDependenciesWithin(d, dependencies, false, 0);
    } else {
      for (const Dependency& dependency : dependencies) {
        const AttributeSet reach =
            literal::reach(d, dependencies, dependency.first);
        if (!std::includes(reach.begin(), reach.end(),
                           dependency.second.begin(),
                           dependency.second.end())) {
          want.push_back({dependency, reach});
        }
      }
      EXPECT_EQ(testing_support::showLosses(want),
                testing_support::showLosses(
                    lostDependenciesWithin(d, dependencies, false, 0)));
    }
    EXPECT_FALSE(want.empty()) << size;
    EXPECT_LT(want.size(), dependencies.size()) << size;
    EXPECT_EQ(
        testing_support::showLosses(want),
        testing_support::showLosses(lostDependencies(d, dependencies, false)))
        << size;
    const std::vector<Loss> first = lostDependencies(d, dependencies, true);
    ASSERT_EQ(1u, first.size()) << size;
    EXPECT_EQ(toString(want[0].dependency), toString(first[0].dependency));
    EXPECT_EQ(want[0].reach, first[0].reach) << size;

    const Source source = numberSource(d, dependencies);
    Reach reach = makeReach(source);
    const std::vector<AttributeSet> starts = {
        {"p0"}, {"p1", "p2"}, {"q0", "q2"}, {"p1", "q1"}};
    for (const AttributeSet& start : starts) {
      std::vector<int> numbers;
      appendNumbers(source.index, start, numbers);
      const AttributeSet literalReach = literal::reach(d, dependencies, start);
      EXPECT_EQ(literalReach, namesOf(source.index, reachFrom(reach, numbers)))
          << size << " from " << toString(start);
      const std::vector<int> goal = {numbers.back() + 1};
      EXPECT_EQ(literalReach.count(source.index.names[goal[0]]) == 1,
                reachesFrom(reach, numbers, goal))
          << size << " from " << toString(start);
    }
  }
}

// The components a preserving reach came through keep it preserving alone,
// whatever the others: with one component left out first (so that the
// reach also meets dependencies known from earlier reaches), every other
// component outside them is left out too, and the answer stays.
TEST(Preserve, SupportKeepsTheAnswerAlone) {
  int checked = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    const testing_support::DrawnInput input =
        testing_support::drawInput(seed, 5, 8);
    const Source source = numberSource(input.decomposition, input.dependencies);
    const int count =
        static_cast<int>(source.dependencies.leftBegin.size()) - 1;
    const int components = static_cast<int>(source.componentBegin.size()) - 1;
    if (count <= 0 || components == 0) continue;
    const int out = static_cast<int>(seed % (components + 1)) - 1;
    Reach reach = makeReach(source);
    noteSources(reach);
    if (out >= 0) setPresent(reach, out, false);
    std::vector<int> through;
    for (int d = 0; d < count; ++d) {
      if (!reaches(reach, d) || !supportOf(reach, d, through)) continue;
      Reach alone = makeReach(source);
      for (int c = 0; c < components; ++c) {
        if (!std::binary_search(through.begin(), through.end(), c)) {
          setPresent(alone, c, false);
        }
      }
      // Only present components are named.
      EXPECT_FALSE(out >= 0 &&
                   std::binary_search(through.begin(), through.end(), out))
          << testing_support::describe(seed, input);
      EXPECT_TRUE(reaches(alone, d))
          << testing_support::describe(seed, input) << "dependency " << d;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace fdkeeper
