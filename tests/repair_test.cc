// The repair and its block: textbook decompositions, the edges, and seeded
// random inputs whose repaired decomposition is decided again by the models.
#include "depend/repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/repair_block.h"
#include "cli/sections.h"
#include "depend/format.h"
#include "depend/preserve.h"
#include "depend/set_ops.h"
#include "depend/source.h"
#include "tests/reference/literal_chase.h"
#include "tests/reference/oracle.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

TEST(Repair, Cases) {
  static const struct {
    const char* name;
    Decomposition decomposition;
    DependencySet dependencies;
    std::string block;
  } cases[] = {
      {"Ullman's city, street and zip",
       {{"Street", "Zip"}, {"City", "Zip"}},
       {{{"Street", "City"}, {"Zip"}}, {{"Zip"}, {"City"}}},
       "add {City, Street, Zip}\n1 component added\n"},
      // BCNF and preservation cannot both be had: the whole schema returns.
      {"Elmasri and Navathe's TEACH",
       {{"Instructor", "Course"}, {"Instructor", "Student"}},
       {{{"Student", "Course"}, {"Instructor"}}, {{"Instructor"}, {"Course"}}},
       "add {Course, Instructor, Student}\n1 component added\n"},
      {"a lossy split needs a key",
       {{"A", "B"}, {"C", "D"}},
       {{{"A"}, {"B"}}, {{"C"}, {"D"}}},
       "add {A, C}\n1 component added\n"},
      {"already good",
       {{"A", "B"}, {"B", "C"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}},
       "nothing to add\n"},
      {"a name outside every component",
       {{"A", "B"}},
       {{{"B"}, {"C"}}},
       "add {B, C}\n1 component added\n"},
      // B is in no component, so each link through it needs one.
      {"two groups lost",
       {{"A"}, {"C", "D"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"D"}}},
       "add {A, B}\nadd {B, C}\n2 components added\n"},
      // The key search must weigh every group of the cover, the last one
      // too: without 0,B -> A the join of {0, D} stays lossy.
      {"the last cover group makes the key",
       {{"0", "A", "B"}, {"0", "C"}, {"D"}},
       {{{"0"}, {"C"}}, {{"0", "B"}, {"A"}}, {{"A"}, {"B"}}},
       "add {0, B, D}\n1 component added\n"},
      // C follows from A, so a minimal key leaves it out.
      {"a key without what follows",
       {{"A", "B"}, {"B", "C"}, {"D"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}},
       "add {A, D}\n1 component added\n"},
      // A is made by C, which is still there; then B by what is left, {C},
      // through a closure; then C by nothing once A and B are gone. The
      // shrinking order keeps C.
      {"a key out of a cycle",
       {{"A", "B", "C"}, {"D"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}},
       "add {C, D}\n1 component added\n"},
      // {A, B, C}, added for C -> A, B, is the last home of another lost
      // group besides its own; with {A, C, D} present both still hold, so
      // it goes.
      {"a component goes though the last home of another group",
       {{"A", "B"}, {"C"}},
       {{{"A"}, {"C", "D"}},
        {{"B"}, {"A", "C"}},
        {{"C", "D"}, {"B"}},
        {{"C"}, {"A", "B"}}},
       "add {A, C, D}\n1 component added\n"},
      // The schema is every name of the source, so a name that only a
      // trivial dependency mentions still needs a component.
      {"a name of a trivial dependency only",
       {{"A", "B"}},
       {{{"E"}, {"E"}}},
       "add {A, B, E}\n1 component added\n"},
      {"a name on a redundant left side only",
       {{"A", "B"}},
       {{{"A"}, {"B"}}, {{"A", "E"}, {"B"}}},
       "add {A, E}\n1 component added\n"},
      {"no dependency: the whole schema is the key",
       {{"A"}, {""}},
       {},
       "add {\"\", A}\n1 component added\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    writeRepairBlock(out, c.decomposition, c.dependencies);
    EXPECT_EQ(c.block, out.str()) << c.name;
  }
}

// Small forms of bench families whose drop tests are settled without a
// reach of their own: the ladder's and the fan's components that no other
// lets their names into, and the cycle's, which give nothing new once the
// others are there. The run's block, from the numbered source, must be the
// library's, byte for byte.
// The ladder of four rungs: a,w_i -> v_i and v_i -> w_(i+1) through
// detours v_i, and a,w_i -> w4,zz.
DependencySet ladderOfFour() {
  return {{{"a", "w1"}, {"v1"}},       {{"v1"}, {"w2"}},
          {{"a", "w2"}, {"v2"}},       {{"v2"}, {"w3"}},
          {{"a", "w3"}, {"v3"}},       {{"v3"}, {"w4"}},
          {{"a", "w1"}, {"w4", "zz"}}, {{"a", "w2"}, {"w4", "zz"}},
          {{"a", "w3"}, {"w4", "zz"}}};
}

// Its components: the w names together and each rung's a, w_i, w_(i+1),
// with extra beside them when given.
Decomposition ladderOfFourComponents(const AttributeSet& extra = {}) {
  Decomposition d{{"w1", "w2", "w3", "w4"},
                  {"a", "w1", "w2"},
                  {"a", "w2", "w3"},
                  {"a", "w3", "w4"}};
  if (!extra.empty()) d.insert(extra);
  return d;
}

TEST(Repair, ShapesSettledWithoutReaches) {
  static const struct {
    const char* name;
    Decomposition decomposition;
    DependencySet dependencies;
    std::string block;
  } cases[] = {
      {"a ladder of four rungs", ladderOfFourComponents(), ladderOfFour(),
       "add {a, v1, w1}\nadd {a, v2, w2}\nadd {a, v3, w3, zz}\n"
       "add {v1, w2}\nadd {v2, w3}\nadd {v3, w4}\n6 components added\n"},
      // A wide component of the detours (more than eight names) lets none
      // in: each detour is made only beside a, on no right side, which it
      // lacks; holding a too it still lets none in, and holding a and w2
      // it holds a,w2 -> v2 whole.
      {"a ladder of four rungs with a wide component of its detours",
       ladderOfFourComponents(
           {"p1", "p2", "p3", "p4", "p5", "p6", "v1", "v2", "v3"}),
       ladderOfFour(),
       "add {a, p1, p2, p3, p4, p5, p6, w1}\nadd {a, v1, w1}\n"
       "add {a, v2, w2}\nadd {a, v3, w3, zz}\nadd {v1, w2}\n"
       "add {v2, w3}\nadd {v3, w4}\n7 components added\n"},
      {"a ladder of four rungs, its detours beside a in a wide component",
       ladderOfFourComponents(
           {"a", "p1", "p2", "p3", "p4", "p5", "v1", "v2", "v3"}),
       ladderOfFour(),
       "add {a, p1, p2, p3, p4, p5, w1}\nadd {a, v1, w1}\n"
       "add {a, v2, w2}\nadd {a, v3, w3, zz}\nadd {v1, w2}\n"
       "add {v2, w3}\nadd {v3, w4}\n7 components added\n"},
      {"a ladder of four rungs, a wide component letting one detour in",
       ladderOfFourComponents(
           {"a", "p1", "p2", "p3", "p4", "v1", "v2", "v3", "w2"}),
       ladderOfFour(),
       "add {a, p1, p2, p3, p4, w1}\nadd {a, v1, w1}\n"
       "add {a, v3, w3, zz}\nadd {v2, w3}\nadd {v3, w4}\n"
       "5 components added\n"},
      {"a fan of three",
       {{"x0", "r1"}, {"x1", "r1"}, {"x2", "r1"}, {"r1", "r2"}},
       {{{"x0"}, {"r1"}},
        {{"x0"}, {"z"}},
        {{"x1"}, {"r1"}},
        {{"x1"}, {"z"}},
        {{"x2"}, {"r1"}},
        {{"x2"}, {"z"}},
        {{"r1"}, {"c0"}},
        {{"c0"}, {"c1"}},
        {{"c1"}, {"c2"}}},
       "add {c0, c1}\nadd {c0, r1}\nadd {c1, c2}\nadd {r1, x0, z}\n"
       "add {r1, x1, z}\nadd {r1, x2, z}\nadd {r2, x0, x1, x2}\n"
       "7 components added\n"},
      {"a cycle of three outside every component",
       {{"x0", "c0"},
        {"x1", "c1"},
        {"x2", "c2"},
        {"x3", "c0"},
        {"x4", "c1"},
        {"x5", "c2"}},
       {{{"c0"}, {"c1"}},
        {{"c1"}, {"c2"}},
        {{"c2"}, {"c0"}},
        {{"x0"}, {"c1"}},
        {{"x1"}, {"c2"}},
        {{"x2"}, {"c0"}},
        {{"x3"}, {"c1"}},
        {{"x4"}, {"c2"}},
        {{"x5"}, {"c0"}}},
       "add {c0, c2}\nadd {c1, c2}\nadd {x0, x1, x2, x3, x4, x5}\n"
       "3 components added\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream library, run, given;
    writeRepairBlock(library, c.decomposition, c.dependencies);
    writeRepairBlock(
        run, Sections{numberSource(c.decomposition, c.dependencies), Reading{},
                      std::nullopt});
    // With the verdict the run wrote, as the run hands it over.
    Source source = numberSource(c.decomposition, c.dependencies);
    const bool preserved = preserve(source);
    writeRepairBlock(given, Sections{std::move(source), Reading{}, preserved});
    EXPECT_EQ(c.block, library.str()) << c.name;
    EXPECT_EQ(c.block, run.str()) << c.name;
    EXPECT_EQ(c.block, given.str()) << c.name;
  }
}

std::string describe(std::uint32_t seed,
                     const testing_support::DrawnInput& input,
                     const Decomposition& added) {
  std::string text = testing_support::describe(seed, input) + "added:";
  for (const AttributeSet& component : added) {
    text += " " + toString(component);
  }
  return text + "\n";
}

bool sound(const Decomposition& decomposition,
           const DependencySet& dependencies) {
  return oracle::preserve(decomposition, dependencies) &&
         literal::lossless(decomposition, dependencies);
}

Decomposition with(const Decomposition& decomposition,
                   const Decomposition& added) {
  Decomposition all = decomposition;
  all.insert(added.begin(), added.end());
  return all;
}

TEST(Repair, RandomInputs) {
  constexpr int kInputs = 3000;
  int repaired = 0;
  testing_support::forDrawnInputs(
      20261218, kInputs, 4, 5, [&](std::uint32_t seed, const auto& input) {
        // The parsed source always has a component.
        if (input.decomposition.empty()) return;
        const Decomposition& d = input.decomposition;
        const DependencySet& f = input.dependencies;
        const Decomposition added = repair(d, f);
        const std::string context = describe(seed, input, added);
        EXPECT_EQ(sound(d, f), added.empty()) << context;
        repaired += !added.empty();
        const Decomposition all = with(d, added);
        EXPECT_TRUE(sound(all, f)) << context;
        for (const AttributeSet& component : added) {
          Decomposition fewer = added;
          fewer.erase(component);
          EXPECT_FALSE(sound(with(d, fewer), f))
              << "not needed: " << toString(component) << "\n"
              << context;
          for (const AttributeSet& other : all) {
            EXPECT_FALSE(other != component && isSubSet(component, other))
                << toString(component) << " lies within " << toString(other)
                << "\n"
                << context;
          }
        }
      });
  EXPECT_GT(repaired, kInputs / 5);
  EXPECT_LT(repaired, kInputs - kInputs / 5);
}

// Checks that the components added to d keep f and give a lossless join,
// and that each is needed, as the engine of the preservation test and the
// literal chase decide (for inputs with too many names for the models).
void expectRepaired(const Decomposition& d, const DependencySet& f,
                    const Decomposition& added, const std::string& context) {
  const auto holds = [&](const Decomposition& components) {
    return preserve(components, f) && literal::lossless(components, f);
  };
  EXPECT_TRUE(holds(with(d, added))) << context;
  for (const AttributeSet& component : added) {
    Decomposition fewer = added;
    fewer.erase(component);
    EXPECT_FALSE(holds(with(d, fewer)))
        << "not needed: " << toString(component) << "\n"
        << context;
  }
}

// Dense dependencies over few names, as random input with many dependencies
// gives, beside 34 names on no right side, each a component of its own, so
// that the added key holds more than 32 names, and left sides of 8 to 11
// names, so that some added components hold 9 to 12: the widths at which
// the drop tests' reaches treat a component differently. Each repair must
// be sound and need every component it adds, as the engine of the
// preservation test and the literal chase decide (too many names for the
// models).
TEST(Repair, DenseInputsWithWideComponents) {
  std::mt19937 draw(20261216);
  const auto pick = [&](int n) {
    return static_cast<int>(draw() % static_cast<unsigned>(n));
  };
  const auto name = [](const char* stem, int i) {
    return stem + std::to_string(i);
  };
  int wide = 0;
  for (int input = 0; input < 10; ++input) {
    Decomposition d{{"c0"}};
    for (int i = 0; i < 34; ++i) d.insert({name("u", i)});
    DependencySet f;
    for (int i = 0; i < 60; ++i) {
      AttributeSet left, right;
      const int lefts = 1 + pick(2), rights = 1 + pick(2);
      while (static_cast<int>(left.size()) < lefts) {
        left.insert(name("c", pick(24)));
      }
      while (static_cast<int>(right.size()) < rights) {
        const std::string r = name("c", pick(24));
        if (left.count(r) == 0) right.insert(r);
      }
      // Now and then a name on no right side takes part on the left.
      if (pick(6) == 0) left.insert(name("u", pick(34)));
      f.insert({left, right});
    }
    for (int i = 0; i < 3; ++i) {
      AttributeSet left;
      const int lefts = 8 + pick(4);
      while (static_cast<int>(left.size()) < lefts) {
        left.insert(name("c", pick(24)));
      }
      std::string r = name("c", pick(24));
      while (left.count(r) != 0) r = name("c", pick(24));
      f.insert({left, {r}});
    }
    const Decomposition added = repair(d, f);
    std::string context = "input " + std::to_string(input) + ", added:";
    for (const AttributeSet& component : added) {
      context += " " + toString(component);
      wide += component.size() > 32 ? 1 : 0;
    }
    expectRepaired(d, f, added, context);
  }
  EXPECT_GT(wide, 5);
}

// Five components wider than 32 names, beside small ones, turn the masked
// reach of the drop tests off, so that the engine's reach and closures of
// sets answer them. A component of two names whose leaving orphans several
// groups is tested first by asking whether it gives anything new: here
// {G, H} does, as H -> G is lost without it.
TEST(Repair, WideComponentsTurnTheMaskedReachOff) {
  AttributeSet wide;
  for (int i = 0; i < 33; ++i) wide.insert("p" + std::to_string(i));
  static const struct {
    const char* name;
    Decomposition small;
    DependencySet dependencies;
  } cases[] = {
      {"a component of two names that gives something new",
       {{"B", "D", "G"}, {"D", "E", "H"}},
       {{{"H"}, {"G"}},
        {{"B", "D"}, {"A"}},
        {{"G"}, {"A"}},
        {{"A"}, {"D", "F"}},
        {{"F"}, {"B", "H"}}}},
  };
  for (const auto& c : cases) {
    Decomposition d = c.small;
    for (int i = 0; i < 5; ++i) {
      AttributeSet component = wide;
      component.insert("y" + std::to_string(i));
      d.insert(component);
    }
    const Decomposition added = repair(d, c.dependencies);
    std::string context = std::string(c.name) + ", added:";
    for (const AttributeSet& component : added) {
      context += " " + toString(component);
    }
    expectRepaired(d, c.dependencies, added, context);
  }
}

// A source known to preserve its dependencies takes its key from them, not
// from a minimal cover; a source not known so takes it from the cover. The
// two keys are one, so both paths must give the same components, on
// dependencies with trivial, repeated and redundant members, where the
// dependencies and their cover differ the most.
TEST(Repair, PreservedSourcesGiveTheCoverKey) {
  int keyed = 0;
  testing_support::forDrawnInputs(
      20261216, 3000, 4, 6, [&](std::uint32_t seed, const auto& input) {
        if (input.decomposition.empty()) return;
        const Source source =
            numberSource(input.decomposition, input.dependencies);
        if (!preserve(source)) return;
        const std::vector<std::vector<int>> known = repair(source, true);
        EXPECT_EQ(known, repair(source, false))
            << describe(seed, input, Decomposition{});
        keyed += !known.empty();
      });
  EXPECT_GT(keyed, 100);
}

}  // namespace
}  // namespace fdkeeper
