#include "depend/attribute_index.h"

#include <gtest/gtest.h>

#include "depend/format.h"

namespace fdkeeper {
namespace {

TEST(AttributeIndex, NumbersNamesInByteOrder) {
  const DependencySet dependencies = {{{"a", "\xE9"}, {"B"}}, {{""}, {"AB"}}};
  const Decomposition components = {{"A", "B"}, {"z", ""}};
  const AttributeIndex index = indexAttributes(dependencies, components);
  // The empty name first, a prefix before its extensions, capitals before
  // small letters, and a byte above ASCII after them all.
  EXPECT_EQ((std::vector<Attribute>{"", "A", "AB", "B", "a", "z", "\xE9"}),
            index.names);
  static const struct {
    const char* name;
    int number;
  } cases[] = {{"", 0}, {"AB", 2}, {"\xE9", 6}, {"b", -1}, {"A ", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.number, numberOf(index, c.name)) << '"' << c.name << '"';
  }
}

TEST(AttributeIndex, SetsRoundTripThroughNumbers) {
  const AttributeSet start = {"", "C", "\xE9"};
  const AttributeIndex index = indexAttributes({{{"B"}, {"C"}}}, start);
  std::vector<int> numbers;
  appendNumbers(index, start, numbers);
  EXPECT_EQ((std::vector<int>{0, 2, 3}), numbers);
  EXPECT_EQ(toString(start), toString(namesOf(index, numbers)));
  EXPECT_EQ("{}", toString(namesOf(index, {})));
}

}  // namespace
}  // namespace fdkeeper
