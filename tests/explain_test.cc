#include "cli/explain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "cli/run.h"
#include "cli/verdict.h"
#include "depend/preserve.h"
#include "depend/reach.h"
#include "depend/source.h"
#include "tests/support/draw.h"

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

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Random sources run plain and with --explain: the reports must be identical,
// and the verdict must say preserving exactly when nothing is lost.
TEST(Explain, AgreesWithTheVerdict) {
  const std::string dir = testing::TempDir();
  const std::string source = dir + "explain_source";
  const std::string plain = dir + "explain_plain";
  const std::string explained = dir + "explain_explained";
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
