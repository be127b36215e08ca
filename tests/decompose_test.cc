// The splitting past its budgets, on a schema of 23 names with budgets
// made small: past the projection budget a relation of more than 12 names
// is split by Tsou and Fischer's method, and past the work budget the
// relation left is named; either way the design is checked by the engines.
#include "depend/decompose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "depend/format.h"

namespace fdkeeper {
namespace {

// Pi -> Ci, Qi -> Ci and E -> C1 .. C6 for i = 1 .. 6, F -> G, C1 .. C6 F G
// -> X and P1 X -> Z: F -> G goes first, then E -> C1 .. C6 (the first
// left side as given; the cover's C1 .. C6 F is not), which leaves a
// relation of 16 names whose projection holds X for each of the 2^6 choices
// of Pi or Qi.
Source choices() {
  DependencySet f = {{{"F"}, {"G"}}, {{"P1", "X"}, {"Z"}}};
  AttributeSet cs{"F", "G"};
  for (int i = 1; i <= 6; ++i) {
    const std::string s = std::to_string(i);
    f.insert({{"P" + s}, {"C" + s}});
    f.insert({{"Q" + s}, {"C" + s}});
    cs.insert("C" + s);
  }
  AttributeSet fromE = cs;
  fromE.erase("F");
  fromE.erase("G");
  f.insert({{"E"}, fromE});
  f.insert({cs, {"X"}});
  return numberSource({}, f);
}

bool holds(const MinimumCover& cover, const Names& left, const Names& right) {
  ClosureScratch scratch;
  computeClosure(cover.minimal, scratch, left, nullptr);
  return std::all_of(right.begin(), right.end(),
                     [&](int a) { return reached(scratch, a); });
}

// Each split is on a dependency that holds, into parts that meet in its
// left side; past the projection budget (32: the relation of E, F, the P
// and Q names, X and Z projects to some 2^6 dependencies) the splits are
// Tsou and Fischer's, each first part in BCNF as the engine finds it; past
// the work budget the schema stays whole, named, and not in BCNF. The join
// stays lossless throughout.
TEST(Decompose, SplittingPastItsBudgets) {
  const Source source = choices();
  const std::size_t names = source.index.names.size();
  const MinimumCover cover = minimumCover(source.dependencies, names);
  SplitBudgets projection, work;
  projection.cover = 32;
  work.work = 0;
  work.workPerName = 0;
  const struct {
    const char* name;
    SplitBudgets budgets;
    std::size_t tsouFischer;  // splits of that kind
    bool spent;               // the work budget stops the splitting at once
  } cases[] = {
      {"full budgets", {}, 0, false},
      {"a projection budget of 32", projection, 2, false},
      {"no work", work, 0, true},
  };
  for (const auto& c : cases) {
    const Splitting s = splitToBcnf(source, cover, c.budgets);
    std::size_t tsouFischer = 0;
    Design firsts;
    for (const Split& x : s.splits) {
      EXPECT_TRUE(holds(cover, x.left, x.right)) << c.name;
      Names both, meet;
      std::set_union(x.first.begin(), x.first.end(), x.second.begin(),
                     x.second.end(), std::back_inserter(both));
      std::set_intersection(x.first.begin(), x.first.end(), x.second.begin(),
                            x.second.end(), std::back_inserter(meet));
      EXPECT_EQ(x.relation, both) << c.name;
      EXPECT_EQ(x.left, meet) << c.name;
      if (x.kind == SplitKind::kTsouFischer) {
        ++tsouFischer;
        firsts.push_back(x.first);
      }
    }
    EXPECT_EQ(c.tsouFischer, tsouFischer) << c.name;
    const DesignCheck check = checkDesign(source.index, cover.cover, s.design);
    EXPECT_TRUE(check.lossless) << c.name;
    for (std::size_t i = 0; i < s.design.size(); ++i) {
      const bool first =
          std::find(firsts.begin(), firsts.end(), s.design[i]) != firsts.end();
      if (first) {
        EXPECT_EQ(NormalForm::kBCNF, check.forms[i].least) << c.name;
      }
    }
    if (c.spent) {
      const Names all = s.design.at(0);
      ASSERT_EQ(1u, s.unsplit.size()) << c.name;
      EXPECT_EQ(all.size(), names) << c.name;
      EXPECT_EQ(all, s.unsplit[0].first) << c.name;
      EXPECT_EQ(Unsplit::kWork, s.unsplit[0].second) << c.name;
      EXPECT_LT(check.forms.at(0).most, NormalForm::kBCNF) << c.name;
    } else {
      EXPECT_TRUE(s.unsplit.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace fdkeeper
