// Seeded random small inputs for the tests that compare an engine of depend/
// with a model: the same numbers with every standard library, few names so
// that sets overlap often.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "depend/format.h"
#include "depend/types.h"

namespace fdkeeper::testing_support {

// The empty name, a proper prefix pair (A, AB), case (a), a byte above ASCII.
inline const std::vector<Attribute> kDrawNames = {"",  "A", "AB",  "B",
                                                  "a", "C", "\xE9"};

// std::mt19937 yields the same numbers everywhere, unlike the distributions.
struct Draw {
  std::mt19937 rng;
  int below(int n) {
    return static_cast<int>(rng() % static_cast<unsigned>(n));
  }
  bool chance(int percent) { return below(100) < percent; }
  // Returns each of the first names of kDrawNames with the given chance.
  AttributeSet set(int names, int percent) {
    AttributeSet result;
    for (int i = 0; i < names; ++i) {
      if (chance(percent)) result.insert(kDrawNames[i]);
    }
    return result;
  }
};

struct DrawnInput {
  Decomposition decomposition;
  DependencySet dependencies;
};

// Draws up to maxComponents components and maxDependencies dependencies over
// the first 1 to 7 names; the empty dependency and empty left sides occur.
inline DrawnInput drawInput(std::uint32_t seed, int maxComponents,
                            int maxDependencies) {
  Draw draw{std::mt19937(seed)};
  DrawnInput input;
  const int names = 1 + draw.below(static_cast<int>(kDrawNames.size()));
  const int components = draw.below(maxComponents + 1);
  for (int i = 0; i < components; ++i) {
    input.decomposition.insert(draw.set(names, 20 + draw.below(50)));
  }
  const int dependencies = draw.below(maxDependencies + 1);
  for (int i = 0; i < dependencies; ++i) {
    if (draw.chance(4)) {
      input.dependencies.insert(Dependency{});
      continue;
    }
    AttributeSet left = draw.set(names, draw.chance(8) ? 0 : 30);
    input.dependencies.insert({left, draw.set(names, 30)});
  }
  return input;
}

// Returns the seed and the input, for the message of a failed expectation.
inline std::string describe(std::uint32_t seed, const DrawnInput& input) {
  std::string text = "seed " + std::to_string(seed) + "\ncomponents:";
  for (const AttributeSet& component : input.decomposition) {
    text += " " + toString(component);
  }
  text += "\ndependencies:";
  for (const Dependency& dependency : input.dependencies) {
    text += " " + toString(dependency);
  }
  return text + "\n";
}

// Calls check(seed, input) on count inputs drawn from the seeds first,
// first + 1, ...; stops a few inputs after the first failure, so that one
// fault does not flood the log.
template <typename Check>
void forDrawnInputs(std::uint32_t first, int count, int maxComponents,
                    int maxDependencies, Check check) {
  int afterFailure = 0;
  for (std::uint32_t seed = first;
       seed - first < static_cast<std::uint32_t>(count); ++seed) {
    check(seed, drawInput(seed, maxComponents, maxDependencies));
    if (::testing::Test::HasFailure() && ++afterFailure == 5) return;
  }
}

}  // namespace fdkeeper::testing_support
