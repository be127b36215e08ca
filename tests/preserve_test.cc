#include "depend/preserve.h"

#include <gtest/gtest.h>

#include "depend/format.h"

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
  }
}

}  // namespace
}  // namespace fdkeeper
