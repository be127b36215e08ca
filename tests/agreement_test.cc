// The engine behind closed, preserve and lostDependencies against the literal
// pass-by-pass reference, on thousands of small random inputs and a few
// hundred wide ones drawn from fixed seeds. A failure names its seed and
// prints its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/parse.h"
#include "depend/closure.h"
#include "depend/format.h"
#include "depend/preserve.h"
#include "depend/set_ops.h"
#include "tests/reference/literal.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

constexpr std::uint32_t kFirstSeed = 20261215;
constexpr int kInputs = 10000;

using testing_support::describe;
using testing_support::Draw;
using testing_support::kDrawNames;
using testing_support::showLosses;

struct Input {
  Decomposition decomposition;
  DependencySet dependencies;
  std::vector<AttributeSet> starts;
};

Input drawInput(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  Input input;
  // The first names of the list always take part, the empty name first.
  const int names = 1 + draw.below(static_cast<int>(kDrawNames.size()));
  const int components = draw.below(7);  // equal ones collapse
  for (int i = 0; i < components; ++i) {
    input.decomposition.insert(draw.set(names, 20 + draw.below(60)));
  }
  const int dependencies = draw.below(9);
  for (int i = 0; i < dependencies; ++i) {
    if (draw.chance(5)) {
      input.dependencies.insert(Dependency{});
      continue;
    }
    // The parsers never give an empty left side with a nonempty right side,
    // but the engine must agree on those too.
    AttributeSet left = draw.set(names, draw.chance(10) ? 0 : 35);
    AttributeSet right = draw.set(names, 30);
    input.dependencies.insert({left, right});
  }
  input.starts.push_back({});
  for (int i = 0; i < 3; ++i) input.starts.push_back(draw.set(names, 40));
  return input;
}

// Returns the losses by the literal reach, in dependency order.
std::vector<Loss> literalLosses(const Input& input) {
  std::vector<Loss> losses;
  for (const Dependency& dependency : input.dependencies) {
    AttributeSet reach = literal::reach(input.decomposition, input.dependencies,
                                        dependency.first);
    if (!isSubSet(dependency.second, reach)) {
      losses.push_back({dependency, reach});
    }
  }
  return losses;
}

// Compares the engine with the literal test on one input: the closures of
// its starts, the verdict, and the losses, all of them and the first. Stores
// the literal losses in want.
void checkAgreement(const Input& input, const std::string& context,
                    std::vector<Loss>& want) {
  for (const AttributeSet& start : input.starts) {
    ASSERT_EQ(toString(literal::closed(input.dependencies, start)),
              toString(closed(input.dependencies, start)))
        << "closure of " << toString(start) << "\n"
        << context;
  }
  want = literalLosses(input);
  ASSERT_EQ(literal::preserve(input.decomposition, input.dependencies),
            preserve(input.decomposition, input.dependencies))
      << context;
  ASSERT_EQ(showLosses(want),
            showLosses(lostDependencies(input.decomposition, input.dependencies,
                                        false)))
      << context;
  std::vector<Loss> first;
  if (!want.empty()) first.push_back(want.front());
  ASSERT_EQ(showLosses(first),
            showLosses(lostDependencies(input.decomposition, input.dependencies,
                                        true)))
      << context;
}

TEST(Agreement, EngineMatchesLiteralReference) {
  int lossy = 0;
  std::vector<Loss> want;
  for (int i = 0; i < kInputs; ++i) {
    const std::uint32_t seed = kFirstSeed + static_cast<std::uint32_t>(i);
    const Input input = drawInput(seed);
    ASSERT_NO_FATAL_FAILURE(checkAgreement(input, describe(seed, input), want));
    lossy += want.empty() ? 0 : 1;
  }
  // Both verdicts must be common, or the comparison proves little.
  EXPECT_GT(lossy, kInputs / 5);
  EXPECT_LT(lossy, kInputs * 4 / 5);
}

// Wider inputs: more than 64 attributes, components of more than 64 names
// and long chains, so that every set spans several words.
Input drawWideInput(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  Input input;
  const int names = 65 + draw.below(100);
  const auto name = [&](int i) {
    return i == 0 ? Attribute() : "n" + std::to_string(i);
  };
  const int components = 1 + draw.below(8);
  for (int i = 0; i < components; ++i) {
    AttributeSet component;
    const int size = 2 + draw.below(draw.chance(30) ? names : 12);
    for (int j = 0; j < size; ++j) component.insert(name(draw.below(names)));
    input.decomposition.insert(component);
  }
  // Most dependencies lie across two components or within one, so that
  // reaches grow through several; the rest join any names.
  const std::vector<AttributeSet> parts(input.decomposition.begin(),
                                        input.decomposition.end());
  const auto pick = [&](const AttributeSet& from) {
    return *std::next(from.begin(), draw.below(static_cast<int>(from.size())));
  };
  const int dependencies = 20 + draw.below(60);
  for (int i = 0; i < dependencies; ++i) {
    const AttributeSet& one = parts[draw.below(static_cast<int>(parts.size()))];
    const AttributeSet& two = parts[draw.below(static_cast<int>(parts.size()))];
    const bool local = draw.chance(85);
    AttributeSet left, right;
    for (int j = 1 + draw.below(2); j > 0; --j) {
      left.insert(local ? pick(one) : name(draw.below(names)));
    }
    for (int j = 1 + draw.below(2); j > 0; --j) {
      right.insert(local ? pick(draw.chance(50) ? one : two)
                         : name(draw.below(names)));
    }
    input.dependencies.insert({left, right});
  }
  for (int i = 0; i < 3; ++i) {
    AttributeSet start;
    for (int j = 1 + draw.below(6); j > 0; --j)
      start.insert(name(draw.below(names)));
    input.starts.push_back(start);
  }
  return input;
}

// Checks agreement on count inputs drawn from the first seeds, and counts
// the dependencies examined and those lost.
void agreeOnDrawn(Input (*draw)(std::uint32_t), int count,
                  std::size_t& examined, std::size_t& lost) {
  std::vector<Loss> want;
  for (std::uint32_t seed = kFirstSeed;
       seed < kFirstSeed + static_cast<std::uint32_t>(count); ++seed) {
    const Input input = draw(seed);
    ASSERT_NO_FATAL_FAILURE(checkAgreement(input, describe(seed, input), want));
    examined += input.dependencies.size();
    lost += want.size();
  }
}

TEST(Agreement, WideInputs) {
  std::size_t examined = 0, lost = 0;
  ASSERT_NO_FATAL_FAILURE(agreeOnDrawn(drawWideInput, 200, examined, lost));
  // Lost and preserved dependencies must both be common.
  EXPECT_GT(lost, examined / 5) << lost << " of " << examined;
  EXPECT_LT(lost, examined * 4 / 5) << lost << " of " << examined;
}

// Dense inputs: many dependencies over few names, so that closures of
// single names get kept and most of them reach every name on a right side.
Input drawDenseInput(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  Input input;
  const int names = 6 + draw.below(15);
  const auto name = [&] {
    const int i = draw.below(names);
    return i == 0 ? Attribute() : "n" + std::to_string(i);
  };
  for (int i = 2 + draw.below(5); i > 0; --i) {
    AttributeSet component;
    for (int j = 2 + draw.below(names / 2); j > 0; --j)
      component.insert(name());
    input.decomposition.insert(component);
  }
  for (int i = 30 + draw.below(50); i > 0; --i) {
    AttributeSet left, right;
    for (int j = 1 + draw.below(3); j > 0; --j) left.insert(name());
    for (int j = 1 + draw.below(2); j > 0; --j) right.insert(name());
    input.dependencies.insert({left, right});
  }
  return input;
}

TEST(Agreement, DenseInputs) {
  std::size_t examined = 0, lost = 0;
  ASSERT_NO_FATAL_FAILURE(agreeOnDrawn(drawDenseInput, 150, examined, lost));
  EXPECT_GT(lost, examined / 20) << lost << " of " << examined;
  EXPECT_LT(lost, examined * 4 / 5) << lost << " of " << examined;
}

// Many dependencies over few names, rid of every lost one but the last
// dependency drawn, so that the verdict turns on that one: the verdict may
// settle a dependency by the reaches of its single names, which must never
// call a lost one preserved.
TEST(Agreement, DenseVerdictTurnsOnOneDependency) {
  int preserving = 0, inputs = 0;
  for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + 300; ++seed) {
    Draw draw{std::mt19937(seed)};
    Input input;
    const int names = 4 + draw.below(5);
    const auto name = [&] { return "n" + std::to_string(draw.below(names)); };
    for (int i = 2 + draw.below(3); i > 0; --i) {
      AttributeSet component;
      for (int j = 2 + draw.below(names / 2); j > 0; --j) {
        component.insert(name());
      }
      input.decomposition.insert(component);
    }
    Dependency last;
    for (int i = 8 * names + draw.below(60); i > 0; --i) {
      AttributeSet left, right;
      for (int j = 1 + draw.below(2); j > 0; --j) left.insert(name());
      right.insert(name());
      last = {left, right};
      input.dependencies.insert(last);
    }
    // Drop lost ones until none is lost; dropping can lose others.
    for (std::vector<Loss> losses = literalLosses(input); !losses.empty();
         losses = literalLosses(input)) {
      for (const Loss& loss : losses) input.dependencies.erase(loss.dependency);
    }
    input.dependencies.insert(last);
    ++inputs;
    const bool want =
        literal::preserve(input.decomposition, input.dependencies);
    preserving += want;
    ASSERT_EQ(want, preserve(input.decomposition, input.dependencies))
        << describe(seed, input);
  }
  EXPECT_GT(preserving, inputs / 10);
  EXPECT_LT(preserving, inputs - inputs / 10);
}

// The engine drops its closures when they outgrow a budget and rebuilds
// them from the reach; the tightest budgets force that after every visit,
// and the answers must not change.
TEST(Agreement, TightBudgetsKeepTheAnswers) {
  constexpr int kEach = 300;
  for (int i = 0; i < 2 * kEach; ++i) {
    const std::uint32_t seed =
        kFirstSeed + static_cast<std::uint32_t>(i % kEach);
    const Input input = i < kEach ? drawInput(seed) : drawWideInput(seed);
    const std::string want = showLosses(literalLosses(input));
    for (const std::size_t budget : {std::size_t{0}, std::size_t{40}}) {
      ASSERT_EQ(want,
                showLosses(lostDependenciesWithin(
                    input.decomposition, input.dependencies, false, budget)))
          << "budget " << budget << "\n"
          << describe(seed, input);
    }
  }
}

// Reaches that come in stages, after a recipe that once hid a fault in the
// engine's tables. The left side A, B, C is spread over three components, so
// the hub {A, Q, M, Y1, ..., W1, ...} is visited again with a larger part
// each time another component gives it a name through a name in no
// component (B -> u -> Q, then C, M -> m -> Y1, ...). Each Wk needs Q and Yk
// together, so the hub waits on Yk; a long chain of names in no component
// makes the tables grow during that wait. Drawn: the number of Wk, the
// chain's length, the extra components (which shift the names' numbers) and
// now and then a shortcut or a detour.
Input drawStagedInput(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  Input input;
  AttributeSet hub = {"A", "Q", "M"}, third = {"C", "M"};
  input.dependencies = {{{"B"}, {"u"}},      {{"u"}, {"Q"}},
                        {{"A", "Q"}, {"n"}}, {{"n"}, {"M"}},
                        {{"C", "M"}, {"m"}}, {{"A", "Q"}, {"z0"}}};
  for (int k = 1 + draw.below(6); k > 0; --k) {
    const std::string i = std::to_string(k);
    hub.insert({"Y" + i, "W" + i});
    third.insert("Y" + i);
    input.dependencies.insert({{"A", "B", "C"}, {"W" + i}});
    // Without its link, Yk never comes and Wk is lost.
    if (draw.chance(80)) input.dependencies.insert({{"m"}, {"Y" + i}});
    input.dependencies.insert({{"Q", "Y" + i}, {"y" + i}});
    input.dependencies.insert({{"y" + i}, {"W" + i}});
  }
  input.decomposition = {hub, {"B", "Q"}, third};
  for (int i = draw.below(4); i > 0; --i) {
    input.decomposition.insert({"Y1", "V" + std::to_string(i)});
  }
  for (int i = draw.below(8); i > 0; --i) {
    input.decomposition.insert({"P" + std::to_string(i)});
  }
  for (int i = 20 + draw.below(100); i > 0; --i) {
    input.dependencies.insert(
        {{"z" + std::to_string(i - 1)}, {"z" + std::to_string(i)}});
  }
  static const char* const kRoles[] = {"A", "Q", "M", "Y1", "W1",
                                       "B", "C", "u", "n",  "m"};
  const auto role = [&] { return kRoles[draw.below(10)]; };
  for (int i = draw.below(3); i > 0; --i) {
    input.dependencies.insert({{role()}, {role()}});
  }
  input.starts.push_back({"A", "B", "C"});
  return input;
}

TEST(Agreement, StagedReaches) {
  constexpr int kStaged = 500;
  int lost = 0, examined = 0;
  for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kStaged; ++seed) {
    const Input input = drawStagedInput(seed);
    // A link of the chain lies in no component and reaches nothing beyond
    // its own left side, which spares the literal reach its long passes.
    std::vector<Loss> want;
    std::map<AttributeSet, AttributeSet> reachOf;
    for (const Dependency& dependency : input.dependencies) {
      const bool link = dependency.first.begin()->front() == 'z';
      auto found = reachOf.find(dependency.first);
      if (found == reachOf.end()) {
        found = reachOf
                    .emplace(dependency.first,
                             link ? dependency.first
                                  : literal::reach(input.decomposition,
                                                   input.dependencies,
                                                   dependency.first))
                    .first;
      }
      const AttributeSet& reach = found->second;
      if (!isSubSet(dependency.second, reach)) {
        want.push_back({dependency, reach});
      }
      if (dependency.first.size() == 3) {
        ++examined;
        lost += !isSubSet(dependency.second, reach);
      }
    }
    ASSERT_EQ(showLosses(want),
              showLosses(lostDependencies(input.decomposition,
                                          input.dependencies, false)))
        << describe(seed, input);
  }
  // The spread left sides must be kept and lost alike.
  EXPECT_GT(lost, examined / 20) << lost << " of " << examined;
  EXPECT_LT(lost, examined - examined / 20) << lost << " of " << examined;
}

Input readInput(const std::vector<const char*>& components,
                const std::vector<const char*>& dependencies) {
  Input input;
  for (const char* line : components) {
    input.decomposition.insert(readDecomp(line));
  }
  for (const char* line : dependencies) {
    input.dependencies.insert(readDependency(line));
  }
  return input;
}

// Sources on which an engine once kept an answer under an out-of-date part
// of the reach, or lost the marks of a reach when its table grew: hard cases
// for any engine.
TEST(Agreement, FixedHardCases) {
  std::vector<const char*> chain = {"A,B,C->W", "B->u1",   "u1->Q", "Q,Y->y1",
                                    "y1->W",    "A,Q->m1", "m1->M", "C,M->m2",
                                    "m2->Y",    "A,Q->z0"};
  std::vector<std::string> links;
  links.reserve(84);
  for (int i = 0; i < 84; ++i) {
    links.push_back("z" + std::to_string(i) + "->z" + std::to_string(i + 1));
  }
  for (const std::string& link : links) chain.push_back(link.c_str());
  const std::vector<Input> inputs = {
      readInput({"n19,n14,n3", "n14", "n19,n14,n11"},
                {"n19->n11,n7", "n3->n19", "n3->n0", "n0->n9", "n4->n6",
                 "n6->n14", "n13,n3->n6", "n9->n4", "n14->n13"}),
      readInput({"A,Q,W,Y,M", "B,Q", "C,M,Y", "Y,V1", "Y,V2", "P0", "P1", "P2",
                 "P3", "P4"},
                chain),
  };
  std::vector<Loss> want;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(checkAgreement(
        inputs[i], describe(static_cast<std::uint32_t>(i), inputs[i]), want));
  }
}

}  // namespace
}  // namespace fdkeeper
