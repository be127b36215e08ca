/*
 * Pins the printed form of sets and dependencies: names in sorted order, empty sets as bare
 * braces, empty names quoted.
 */
#include "depend/format.h"

#include <gtest/gtest.h>

namespace fdkeeper {
namespace {

TEST(Format, ShowsEmptyNameAsQuotes) {
  EXPECT_EQ("{}", toString(AttributeSet{}));
  EXPECT_EQ("{\"\", A B}", toString(AttributeSet{"A B", ""}));
  EXPECT_EQ("{A, B} -> {C}", toString(Dependency{{"B", "A"}, {"C"}}));
  EXPECT_EQ("{} -> {}", toString(Dependency{}));
}

}  // namespace
}  // namespace fdkeeper
