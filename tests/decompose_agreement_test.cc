// The designs of --decompose against the model of tests/reference/
// decompose_model.h on thousands of small sources drawn from fixed seeds:
// every property the engines find on a design is the model's, every split
// is one the definition gives, and a preserving BCNF design said to exist,
// or not, does or does not. A failure names its seed and prints its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "depend/decompose.h"
#include "depend/format.h"
#include "tests/reference/decompose_model.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

constexpr std::uint32_t kFirstSeed = 20270301;
constexpr int kInputs = 3000;

using design_model::Model;
using testing_support::describe;
using testing_support::Draw;
using testing_support::DrawnInput;
using testing_support::kDrawNames;

// Up to five names, so that the model's search over every antichain of
// BCNF relations stays small; components only bring in names.
DrawnInput drawSmall(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  DrawnInput input;
  const int names = 1 + draw.below(5);
  for (int i = draw.below(3); i > 0; --i) {
    input.decomposition.insert(draw.set(names, 40));
  }
  for (int i = draw.below(7); i > 0; --i) {
    AttributeSet left = draw.set(names, draw.chance(8) ? 0 : 35);
    input.dependencies.insert({left, draw.set(names, 30)});
  }
  return input;
}

struct Judge {
  const Source& source;
  const MinimumCover& cover;
  const Model& model;

  unsigned bits(const Names& names) const {
    return model.bits(namesOf(source.index, names));
  }
  std::vector<unsigned> bits(const Design& design) const {
    std::vector<unsigned> result;
    for (const Names& r : design) result.push_back(bits(r));
    return result;
  }
  // The dependencies of the minimum cover as bits.
  std::vector<std::pair<unsigned, unsigned>> coverBits() const {
    std::vector<std::pair<unsigned, unsigned>> result;
    for (int d = 0; d + 1 < static_cast<int>(cover.cover.leftBegin.size());
         ++d) {
      const Sides s = sidesOf(cover.cover, d);
      result.push_back({bits(s.left), bits(s.right)});
    }
    return result;
  }

  // The engines' findings on a design are the model's: each form decided
  // is the model's, the join, and the lost dependencies exactly.
  void agrees(const Design& design, const DesignCheck& check,
              const std::string& what) const {
    const std::vector<unsigned> rows = bits(design);
    ASSERT_EQ(design.size(), check.forms.size()) << what;
    for (std::size_t i = 0; i < design.size(); ++i) {
      const NumberedForm& form = check.forms[i];
      ASSERT_EQ(form.least, form.most) << what;
      EXPECT_EQ(model.bcnf(rows[i]), form.least == NormalForm::kBCNF)
          << what << " " << namesText(source.index, design[i]);
      EXPECT_EQ(model.thirdNormalForm(rows[i]), form.least >= NormalForm::k3NF)
          << what << " " << namesText(source.index, design[i]);
    }
    EXPECT_EQ(model.lossless(rows), check.lossless) << what;
    std::vector<int> lost;
    const auto deps = coverBits();
    for (std::size_t d = 0; d < deps.size(); ++d) {
      if (!model.preserves(rows, deps[d].first, deps[d].second)) {
        lost.push_back(static_cast<int>(d));
      }
    }
    EXPECT_EQ(lost, check.lost) << what;
  }
};

TEST(DecomposeAgreement, DesignsHoldWhatTheySay) {
  int split = 0, lossy = 0, none = 0, found = 0, keyAdded = 0;
  for (int i = 0; i < kInputs; ++i) {
    const std::uint32_t seed = kFirstSeed + static_cast<std::uint32_t>(i);
    const DrawnInput input = drawSmall(seed);
    const std::string context = describe(seed, input);
    const Source source = numberSource(input.decomposition, input.dependencies);
    const std::size_t names = source.index.names.size();
    const AttributeSet schema(source.index.names.begin(),
                              source.index.names.end());
    const Model model(schema, input.dependencies);
    const MinimumCover cover = minimumCover(source.dependencies, names);
    const Judge judge{source, cover, model};

    // Bernstein's synthesis: 3NF, lossless and preserving, as checked.
    const Synthesis synthesis = synthesize(cover.cover, names);
    const DesignCheck three =
        checkDesign(source.index, cover.cover, synthesis.design);
    ASSERT_NO_FATAL_FAILURE(
        judge.agrees(synthesis.design, three, "synthesis\n" + context));
    for (const Names& r : synthesis.design) {
      EXPECT_TRUE(model.thirdNormalForm(judge.bits(r))) << context;
    }
    EXPECT_TRUE(three.lossless) << context;
    EXPECT_TRUE(three.lost.empty()) << context;
    if (synthesis.keyAdded) {
      ++keyAdded;
      const unsigned key = judge.bits(synthesis.key);
      EXPECT_EQ(model.all(), model.closure(key)) << context;
      for (unsigned a = 1; a <= key; a <<= 1) {
        if (key & a) {
          EXPECT_NE(model.all(), model.closure(key & ~a)) << context;
        }
      }
    } else {
      // The relation named as holding a key is kept, and holds one.
      EXPECT_NE(synthesis.design.end(),
                std::find(synthesis.design.begin(), synthesis.design.end(),
                          synthesis.holder))
          << context;
      EXPECT_EQ(model.all(), model.closure(judge.bits(synthesis.holder)))
          << context;
    }
    for (const SynthesisClass& k : synthesis.classes) {
      if (k.within < 0) continue;
      const Names& holder =
          synthesis.classes[static_cast<std::size_t>(k.within)].relation;
      EXPECT_TRUE(std::includes(holder.begin(), holder.end(),
                                k.relation.begin(), k.relation.end()))
          << context;
    }

    // The splitting: each split by the definition, the result BCNF and
    // lossless, the losses the model's.
    const Splitting splitting = splitToBcnf(source, cover);
    EXPECT_TRUE(splitting.unsplit.empty()) << context;
    for (const Split& s : splitting.splits) {
      const unsigned r = judge.bits(s.relation);
      const unsigned x = judge.bits(s.left);
      const unsigned y = judge.bits(s.right);
      const unsigned c = model.closure(x);
      EXPECT_EQ(SplitKind::kViolation, s.kind) << context;
      EXPECT_TRUE((x & ~r) == 0 && (y & ~r) == 0 && y != 0 && (y & x) == 0)
          << context;
      EXPECT_EQ(y, y & c) << context;
      EXPECT_NE(r, r & c) << "a superkey\n" << context;
      EXPECT_EQ(c & r, judge.bits(s.first)) << context;
      EXPECT_EQ(r & ~((c & r) & ~x), judge.bits(s.second)) << context;
    }
    split += splitting.splits.empty() ? 0 : 1;
    const DesignCheck bcnf =
        checkDesign(source.index, cover.cover, splitting.design);
    ASSERT_NO_FATAL_FAILURE(
        judge.agrees(splitting.design, bcnf, "splitting\n" + context));
    for (const NumberedForm& form : bcnf.forms) {
      EXPECT_EQ(NormalForm::kBCNF, form.least) << context;
    }
    EXPECT_TRUE(bcnf.lossless) << context;
    lossy += bcnf.lost.empty() ? 0 : 1;

    // A preserving BCNF design: the one given holds, and none given means
    // none in any antichain of BCNF relations.
    if (names == 0) continue;
    const PreservingDesign preserving =
        preservingBcnf(source.index, cover.cover);
    ASSERT_NE(Preserving::kUndecided, preserving.answer) << context;
    ASSERT_NE(Preserving::kTooLarge, preserving.answer) << context;
    if (preserving.answer == Preserving::kNone) {
      ++none;
      EXPECT_FALSE(bcnf.lost.empty()) << context;
      EXPECT_FALSE(model.somePreservingBcnf(judge.coverBits())) << context;
      continue;
    }
    ++found;
    const std::vector<unsigned> rows = judge.bits(preserving.design);
    for (unsigned r : rows) EXPECT_TRUE(model.bcnf(r)) << context;
    EXPECT_TRUE(model.lossless(rows)) << context;
    for (const auto& [left, right] : judge.coverBits()) {
      EXPECT_TRUE(model.preserves(rows, left, right)) << context;
    }
    if (::testing::Test::HasFailure()) return;
  }
  // Each outcome must be common enough for the comparison to mean much.
  EXPECT_GT(split, kInputs / 3);
  EXPECT_GT(lossy, kInputs / 50);
  EXPECT_GT(none, kInputs / 100);
  EXPECT_GT(found, kInputs / 3);
  EXPECT_GT(keyAdded, kInputs / 20);
}

}  // namespace
}  // namespace fdkeeper
