// Seeded random small inputs for the tests that compare an engine of depend/
// with a model (the same numbers with every standard library, few names so
// that sets overlap often), and the texts that describe them on a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "depend/format.h"
#include "depend/preserve.h"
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
  // Returns each of the first names of pool with the given chance.
  AttributeSet set(int names, int percent,
                   const std::vector<Attribute>& pool = kDrawNames) {
    AttributeSet result;
    for (int i = 0; i < names; ++i) {
      if (chance(percent)) result.insert(pool[static_cast<std::size_t>(i)]);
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

// Returns the sets of an input, one line each, for the message of a failed
// expectation.
inline std::string describeSets(const Decomposition& decomposition,
                                const DependencySet& dependencies) {
  std::string text = "components:";
  for (const AttributeSet& component : decomposition) {
    text += " " + toString(component);
  }
  text += "\ndependencies:";
  for (const Dependency& dependency : dependencies) {
    text += " " + toString(dependency) + ";";
  }
  return text + "\n";
}

// Returns the seed and the sets of any drawn input that holds a
// decomposition and dependencies.
template <typename Input>
std::string describe(std::uint32_t seed, const Input& input) {
  return "seed " + std::to_string(seed) + "\n" +
         describeSets(input.decomposition, input.dependencies);
}

// Returns each loss on a line of its own, the dependency and its reach, so
// that two lists of losses compare as text and a difference shows.
inline std::string showLosses(const std::vector<Loss>& losses) {
  std::string text;
  for (const Loss& loss : losses) {
    text += "  " + toString(loss.dependency) + " reaches " +
            toString(loss.reach) + "\n";
  }
  return text;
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
