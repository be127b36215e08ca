#include "cli/explain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "cli/run.h"
#include "cli/verdict.h"
#include "depend/format.h"
#include "depend/preserve.h"
#include "depend/reach.h"
#include "depend/source.h"
#include "tests/reference/literal.h"
#include "tests/support/draw.h"
#include "tests/support/scratch.h"

namespace fdkeeper {
namespace {

std::string explain(const Decomposition& decomposition,
                    const DependencySet& dependencies) {
  std::ostringstream out;
  writeExplainBlock(
      out, Sections{numberSource(decomposition, dependencies), {}, {}});
  return out.str();
}

// {""} lies in no component, so its reach stays itself; B's reach takes A
// from {A, B} but not C or \xE9, which no component holds.
TEST(Explain, ListsEveryDependency) {
  EXPECT_EQ(
      "{} -> {} preserved\n"
      "{\"\"} -> {A} lost: reach {\"\"}; missing {A}\n"
      "{A} -> {B} preserved\n"
      "{B} -> {A, C, \xE9} lost: reach {A, B}; missing {C, \xE9}\n"
      "4 dependencies, 2 lost\n",
      explain(
          {{"A", "B"}},
          {{{"A"}, {"B"}}, {{"B"}, {"A", "C", "\xE9"}}, {{""}, {"A"}}, {}}));
}

TEST(Explain, OneDependencyIsSingular) {
  EXPECT_EQ("{A} -> {B} preserved\n1 dependency, 0 lost\n",
            explain({{"A", "B"}}, {{{"A"}, {"B"}}}));
  EXPECT_EQ("0 dependencies, 0 lost\n", explain({{"A"}}, {}));
}

// Past the limit on the names of all the reaches, every lost line gives its
// reach's size, and a line before the count gives their total; up to it,
// the block is the same as without a limit.
TEST(Explain, ReachesPastTheLimit) {
  // {A} -> {C} reaches {A, B} and {B} -> {C} reaches {B}: 3 names.
  const Decomposition decomposition{{"A", "B"}};
  const DependencySet dependencies{
      {{"A"}, {"B"}}, {{"A"}, {"C"}}, {{"B"}, {"C"}}};
  const std::string full =
      "{A} -> {B} preserved\n"
      "{A} -> {C} lost: reach {A, B}; missing {C}\n"
      "{B} -> {C} lost: reach {B}; missing {C}\n"
      "3 dependencies, 2 lost\n";
  const std::string sized =
      "{A} -> {B} preserved\n"
      "{A} -> {C} lost: reach of 2 names; missing {C}\n"
      "{B} -> {C} lost: reach of 1 name; missing {C}\n"
      "the reaches hold 3 names, more than the 2 shown in full; "
      "FDKEEPER_EXPLAIN=full shows them\n"
      "3 dependencies, 2 lost\n";
  const struct {
    std::size_t limit;
    std::string block;
  } cases[] = {{3, full}, {4, full}, {2, sized}, {0, sized}};
  for (const auto& c : cases) {
    std::ostringstream out;
    writeExplainBlockWithin(
        out, Sections{numberSource(decomposition, dependencies), {}, {}},
        c.limit);
    std::string block = c.block;
    if (c.limit == 0) {
      block.replace(block.find("than the 2"), 10, "than the 0");
    }
    EXPECT_EQ(block, out.str()) << "limit " << c.limit;
  }
}

// A ladder of 500 rungs: the reach of {a, wi} climbs to w500, some 126,000
// names in all, past the limit of a run unless FDKEEPER_EXPLAIN is "full".
TEST(Explain, RunShowsTheReachesInFullWhenAsked) {
  const testing_support::ScratchFolder scratch;
  const std::string source = (scratch.path() / "source").string();
  const std::string report = (scratch.path() / "report").string();
  const int rungs = 500;
  std::string text, wide, reachOfOne = "{a";
  for (int i = 1; i <= rungs; ++i) {
    wide += (i > 1 ? "," : "") + ("w" + std::to_string(i));
  }
  text = wide + "\n";
  for (int i = 1; i < rungs; ++i) {
    text += "a,w" + std::to_string(i) + ",w" + std::to_string(i + 1) + "\n";
  }
  text += "\n";
  for (int i = 1; i < rungs; ++i) {
    const std::string w = "w" + std::to_string(i);
    const std::string v = "v" + std::to_string(i);
    text.append("a,").append(w).append("->").append(v).append("\n");
    text.append(v).append("->w").append(std::to_string(i + 1)).append("\n");
  }
  std::ofstream(source, std::ios::binary) << text;
  // In name order: w1, w10, w100, w101, ... as the set sorts them.
  std::vector<std::string> names;
  for (int i = 1; i <= rungs; ++i) names.push_back("w" + std::to_string(i));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) reachOfOne += ", " + name;
  reachOfOne += "}";
  const char* args[] = {"fdkeeper", "--explain", source.c_str(),
                        report.c_str()};
  for (const bool whole : {false, true}) {
    if (whole) {
      ASSERT_EQ(0, setenv("FDKEEPER_EXPLAIN", "full", 1));
    } else {
      ASSERT_EQ(0, unsetenv("FDKEEPER_EXPLAIN"));
    }
    std::ostringstream told;
    ASSERT_EQ(0, run(4, args, told));
    const std::string block = told.str();
    const std::string first = block.substr(0, block.find('\n') + 1);
    EXPECT_EQ("{a, w1} -> {v1} lost: reach " +
                  (whole ? reachOfOne : std::string("of 501 names")) +
                  "; missing {v1}\n",
              first);
    const bool told_limit =
        block.find(
            "more than the 100000 shown in full; "
            "FDKEEPER_EXPLAIN=full shows them\n998 dependencies, "
            "998 lost\n") != std::string::npos;
    EXPECT_EQ(!whole, told_limit);
  }
  unsetenv("FDKEEPER_EXPLAIN");
}

// A ladder as in bench/generate.cc, its rungs numbered from either end: the
// walk from the last dependency meets, with the names the other way, each
// rung before the rungs above it, which its closures climb; a sits on many
// left sides, so that the rungs' parts are closed by gates, and such a
// closure stops the reach at the next rung's left side: that one's losses
// go first, and the reach starts again and takes up the one kept. Some
// rungs lead back to an earlier name, so that a reach taken up must still
// grow, and some left sides have a preserved dependency beside the lost
// ones, listed before them. Either way, fresh or on the verdict's engine,
// each dependency's line must give its literal reach, once, in set order.
// One more component of every detour name, widened past 32 names, lets none
// in; holding b, on no right side, q and w07 too, it lets q into the reach
// of {b, w06}, which w06 -> w07 brings to w07, and so preserves b,w06 -> q.
TEST(Explain, LadderEitherWayGivesTheLiteralReaches) {
  const int rungs = 24;
  for (int round = 0; round < 6; ++round) {
    const bool reversed = round % 2 == 1;
    const int detours = round / 2;  // none, apart, beside b, q and w07
    const auto name = [&](char kind, int i) {
      const int n = reversed ? rungs + 1 - i : i;
      return std::string(1, kind) + (n < 10 ? "0" : "") + std::to_string(n);
    };
    const auto w = [&](int i) { return name('w', i); };
    Decomposition d;
    AttributeSet wide;
    DependencySet dependencies;
    for (int i = 1; i <= rungs; ++i) wide.insert(w(i));
    d.insert(wide);
    if (detours > 0) {
      AttributeSet all;
      for (int i = 1; i < rungs; ++i) all.insert(name('v', i));
      for (int k = 0; k < 12; ++k) all.insert("p" + std::to_string(k));
      if (detours == 2) {
        all.insert({"b", "q", w(7)});
        dependencies.insert({{"b", w(6)}, {"q"}});
        dependencies.insert({{"b", w(7)}, {"q"}});
        dependencies.insert({{w(6)}, {w(7)}});
      }
      d.insert(all);
    }
    for (int i = 1; i < rungs; ++i) {
      d.insert({"a", w(i), w(i + 1)});
      dependencies.insert({{"a", w(i)}, {name('v', i)}});
      dependencies.insert({{name('v', i)}, {w(i + 1)}});
      if (i % 7 == 0) {
        d.insert({"a", w(i), w(i - 5)});
        dependencies.insert({{"a", w(i)}, {name('u', i)}});
        dependencies.insert({{name('u', i)}, {w(i - 5)}});
      }
      if (i % 4 == 0) dependencies.insert({{"a", w(i)}, {"a", w(i + 1)}});
      if (i % 9 == 0) dependencies.insert({{"a", w(i)}, {w(rungs), "z"}});
      for (int k = 0; k < 4; ++k) {
        dependencies.insert(
            {{"a", name('x', i) + "_" + std::to_string(k)}, {"y"}});
      }
    }
    std::map<AttributeSet, AttributeSet> literalReaches;
    std::string want;
    int lost = 0;
    for (const Dependency& dependency : dependencies) {
      auto known = literalReaches.find(dependency.first);
      if (known == literalReaches.end()) {
        known = literalReaches
                    .emplace(dependency.first,
                             literal::reach(d, dependencies, dependency.first))
                    .first;
      }
      const AttributeSet& reach = known->second;
      AttributeSet missing;
      std::set_difference(dependency.second.begin(), dependency.second.end(),
                          reach.begin(), reach.end(),
                          std::inserter(missing, missing.end()));
      want += toString(dependency);
      if (missing.empty()) {
        want += " preserved\n";
        continue;
      }
      ++lost;
      want += " lost: reach " + toString(reach) + "; missing " +
              toString(missing) + "\n";
    }
    want += std::to_string(dependencies.size()) + " dependencies, " +
            std::to_string(lost) + " lost\n";
    for (const bool shared : {false, true}) {
      Sections sections{numberSource(d, dependencies), {}, {}};
      if (shared) {
        sections.verdictEngine =
            std::make_shared<Reach>(makeReach(sections.source));
        EXPECT_FALSE(preserve(sections.source, *sections.verdictEngine));
      }
      std::ostringstream out;
      writeExplainBlockWithin(out, sections, static_cast<std::size_t>(-1));
      EXPECT_EQ(want, out.str())
          << (reversed ? "reversed" : "in order") << (shared ? ", shared" : "")
          << ", detours " << detours;
    }
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Random sources run plain and with --explain: the reports must be identical,
// and the verdict must say preserving exactly when nothing is lost.
TEST(Explain, AgreesWithTheVerdict) {
  const testing_support::ScratchFolder scratch;
  const std::string source = (scratch.path() / "source").string();
  const std::string plain = (scratch.path() / "plain").string();
  const std::string explained = (scratch.path() / "explained").string();
  const char* names[] = {"A", "B", "C", "D", ""};
  std::mt19937 random(20261215);
  auto list = [&](int most) {
    std::string text;
    const int count = static_cast<int>(random() % most) + 1;
    for (int i = 0; i < count; ++i) {
      text += (i ? "," : "") + std::string(names[random() % 5]);
    }
    return text;
  };
  int lossy = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 4); i >= 0; --i)
      text += list(3) + "\n";
    text += "\n";
    for (int i = static_cast<int>(random() % 5); i >= 0; --i) {
      text += list(2) + "->" + list(2) + "\n";
    }
    std::ofstream(source, std::ios::binary) << text;

    std::ostringstream quiet, told;
    const char* plainArgs[] = {"fdkeeper", source.c_str(), plain.c_str()};
    const char* explainArgs[] = {"fdkeeper", "--explain", source.c_str(),
                                 explained.c_str()};
    ASSERT_EQ(0, run(3, plainArgs, quiet)) << text;
    ASSERT_EQ(0, run(4, explainArgs, told)) << text;
    EXPECT_EQ("", quiet.str()) << text;
    const std::string report = readFile(plain);
    EXPECT_EQ(report, readFile(explained)) << text;

    const std::string explanation = told.str();
    const bool noneLost = explanation.find(", 0 lost\n") != std::string::npos;
    const bool preserving =
        report.size() >= sizeof kNotPreserving &&
        report.compare(report.size() - sizeof kNotPreserving,
                       sizeof kNotPreserving - 1, kNotPreserving) != 0;
    EXPECT_EQ(preserving, noneLost) << text << explanation;
    lossy += noneLost ? 0 : 1;
  }
  // The random sources must exercise both verdicts.
  EXPECT_GT(lossy, 30);
  EXPECT_LT(lossy, 270);
}

// The block that walks on with the verdict's engine, as the run has it,
// is the block made afresh.
TEST(Explain, SameWithTheVerdictsEngine) {
  for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
    const testing_support::DrawnInput input =
        testing_support::drawInput(seed, 4, 8);
    std::ostringstream fresh, shared;
    writeExplainBlock(
        fresh,
        Sections{
            numberSource(input.decomposition, input.dependencies), {}, {}});
    Sections sections{
        numberSource(input.decomposition, input.dependencies), {}, {}};
    if (sections.source.dependencies.leftBegin.size() >= 2) {
      sections.verdictEngine =
          std::make_shared<Reach>(makeReach(sections.source));
      sections.preserved = preserve(sections.source, *sections.verdictEngine);
    }
    writeExplainBlock(shared, sections);
    EXPECT_EQ(fresh.str(), shared.str())
        << testing_support::describe(seed, input);
  }
}

}  // namespace
}  // namespace fdkeeper
