// Checks the preservation test and the closure against the oracle that
// decides from the definition, on seeded random small inputs. A failure names
// its seed; FDKEEPER_ORACLE_SEED=<seed> reruns that one input alone, and
// FDKEEPER_ORACLE_CASES=<n> runs more inputs than the default.
#include "tests/reference/oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cli/parse.h"
#include "depend/closure.h"
#include "depend/format.h"
#include "depend/preserve.h"
#include "tests/reference/literal.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

// The oracle on its own, on inputs whose answer is known by hand.
TEST(Oracle, Definition) {
  const Decomposition abBc = {{"A", "B"}, {"B", "C"}};
  const DependencySet cycle = {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}};
  // Within {A, B} the cycle gives A -> B and B -> A, and the trivial ones.
  const DependencySet ab = oracle::projections({{"A", "B"}}, cycle);
  EXPECT_EQ(1u, ab.count({{"A"}, {"A", "B"}}));
  EXPECT_EQ(1u, ab.count({{"B"}, {"A", "B"}}));
  EXPECT_EQ(1u, ab.count({{}, {}}));
  EXPECT_EQ(4u, ab.size());
  EXPECT_EQ((AttributeSet{"A", "B", "C"}), oracle::reach(abBc, cycle, {"C"}));
  EXPECT_TRUE(oracle::preserve(abBc, cycle));
  EXPECT_FALSE(oracle::preserve({{"A", "B"}, {"A", "C"}}, {{{"B"}, {"C"}}}));
  // Street, City -> Zip needs both Street and City in one component.
  EXPECT_FALSE(
      oracle::preserve({{"Street", "Zip"}, {"City", "Zip"}},
                       {{{"Street", "City"}, {"Zip"}}, {{"Zip"}, {"City"}}}));
  // A left side that is empty determines its right side from nothing.
  EXPECT_EQ((AttributeSet{"A", "B"}),
            oracle::closure({{{}, {"A"}}, {{"A"}, {"B"}}}, {}));
  EXPECT_TRUE(oracle::preserve({}, {}));
  EXPECT_TRUE(oracle::preserve({}, {{}}));
}

using testing_support::Draw;
using testing_support::showLosses;

// Seven names: the empty name, case and prefix pairs, a high byte.
const std::vector<Attribute> kPool = {"", "A", "B", "C", "a", "AB", "\xE9"};

struct Input {
  Decomposition decomposition;
  DependencySet dependencies;
  std::vector<std::string> lines;  // the source lines, when parsed from text
};

AttributeSet someNames(Draw& draw, int names) {
  const int percent = 15 + draw.below(60);
  return draw.set(names, percent, kPool);
}

// Builds the sets directly: any subsets, empty sides and the empty
// dependency included, duplicates collapsing as the data model has them.
Input drawSets(Draw& draw) {
  Input input;
  const int names = 1 + draw.below(static_cast<int>(kPool.size()));
  const int components = draw.below(7);
  std::vector<AttributeSet> drawn;
  drawn.reserve(static_cast<std::size_t>(components));
  for (int i = 0; i < components; ++i) {
    drawn.push_back(i > 0 && draw.chance(15)
                        ? drawn[static_cast<std::size_t>(draw.below(i))]
                        : someNames(draw, names));
  }
  input.decomposition.insert(drawn.begin(), drawn.end());
  const int dependencies = draw.below(7);
  for (int i = 0; i < dependencies; ++i) {
    if (draw.chance(5)) {
      input.dependencies.insert({});
    } else {
      input.dependencies.insert(
          {someNames(draw, names), someNames(draw, names)});
    }
  }
  return input;
}

// Builds source lines from pieces that matter to the parsers and parses them
// as the run does, so the sets are those a source file can give.
std::string drawLine(Draw& draw) {
  static const char* const kPieces[] = {"A", "B", "C",  "a", "\xE9",
                                        ",", ",", "->", " ", "-"};
  std::string line;
  const int pieces = draw.below(6);
  for (int i = 0; i < pieces; ++i) {
    line += kPieces[draw.below(static_cast<int>(std::size(kPieces)))];
  }
  return line;
}

Input drawText(Draw& draw) {
  Input input;
  const int components = 1 + draw.below(6);
  for (int i = 0; i < components; ++i) {
    input.lines.push_back(drawLine(draw));
    input.decomposition.insert(readDecomp(input.lines.back()));
  }
  input.lines.emplace_back();
  const int dependencies = 1 + draw.below(6);
  for (int i = 0; i < dependencies; ++i) {
    std::string line = drawLine(draw);
    if (draw.chance(70)) line += "->" + drawLine(draw);
    input.lines.push_back(line);
    input.dependencies.insert(readDependency(line));
  }
  return input;
}

std::string describe(std::uint32_t seed, const Input& input) {
  std::string text = "seed " + std::to_string(seed) + "\n";
  if (!input.lines.empty()) {
    text += "source lines:\n";
    for (const std::string& line : input.lines) text += "  [" + line + "]\n";
  }
  return text +
         testing_support::describeSets(input.decomposition, input.dependencies);
}

// Compares everything depend/ decides about one input with the oracle;
// returns false after the first disagreement so one input fails once.
bool agrees(std::uint32_t seed, const Input& input) {
  const Decomposition& d = input.decomposition;
  const DependencySet& f = input.dependencies;
  const bool want = oracle::preserve(d, f);
  const bool got = preserve(d, f);
  EXPECT_EQ(want, got) << "preserve disagrees with the oracle\n"
                       << describe(seed, input);
  EXPECT_EQ(want, literal::preserve(d, f))
      << "the literal model disagrees with the oracle\n"
      << describe(seed, input);
  if (want != got) return false;

  // Every loss, and only losses, with the reach the definition gives.
  std::vector<Loss> expected;
  for (const Dependency& dependency : f) {
    const AttributeSet reach = oracle::reach(d, f, dependency.first);
    const bool held =
        std::includes(reach.begin(), reach.end(), dependency.second.begin(),
                      dependency.second.end());
    if (!held) expected.push_back({dependency, reach});
  }
  const std::vector<Loss> losses = lostDependencies(d, f, false);
  EXPECT_EQ(showLosses(expected), showLosses(losses))
      << "lostDependencies disagrees with the oracle\n"
      << describe(seed, input);
  if (showLosses(expected) != showLosses(losses)) return false;

  // The closure of every component and of every left side.
  std::vector<AttributeSet> starts(d.begin(), d.end());
  for (const Dependency& dependency : f) starts.push_back(dependency.first);
  for (const AttributeSet& start : starts) {
    const AttributeSet wantClosure = oracle::closure(f, start);
    const AttributeSet gotClosure = closed(f, start);
    EXPECT_EQ(toString(wantClosure), toString(gotClosure))
        << "closed(" << toString(start) << ") disagrees with the oracle\n"
        << describe(seed, input);
    if (wantClosure != gotClosure) return false;
  }
  return true;
}

std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr
             ? fallback
             : static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
}

std::size_t countNames(const Input& input) {
  AttributeSet names;
  for (const AttributeSet& component : input.decomposition) {
    names.insert(component.begin(), component.end());
  }
  for (const Dependency& dependency : input.dependencies) {
    names.insert(dependency.first.begin(), dependency.first.end());
    names.insert(dependency.second.begin(), dependency.second.end());
  }
  return names.size();
}

// Seed s draws its input from the sets when s is even and from source lines
// when it is odd; lines are drawn again until they hold at most seven names.
Input drawInput(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  if (seed % 2 == 0) return drawSets(draw);
  Input input = drawText(draw);
  while (countNames(input) > kPool.size()) input = drawText(draw);
  return input;
}

TEST(Oracle, RandomInputsAgree) {
  std::uint32_t first = 1;
  std::uint32_t count = fromEnvironment("FDKEEPER_ORACLE_CASES", 20000);
  if (std::getenv("FDKEEPER_ORACLE_SEED") != nullptr) {
    first = fromEnvironment("FDKEEPER_ORACLE_SEED", 0);
    count = 1;
  }
  int failures = 0;
  int preserving = 0;
  for (std::uint32_t seed = first; seed - first < count; ++seed) {
    const Input input = drawInput(seed);
    if (!agrees(seed, input) && ++failures == 5) break;
    preserving += oracle::preserve(input.decomposition, input.dependencies);
  }
  // Both verdicts must be common, or the comparison proves little.
  if (count >= 1000) {
    EXPECT_GT(preserving, static_cast<int>(count / 10));
    EXPECT_LT(preserving, static_cast<int>(count - count / 10));
  }
}

}  // namespace
}  // namespace fdkeeper
