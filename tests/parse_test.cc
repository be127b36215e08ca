/*
 * Feeds fixed lines to the readers of components and dependencies and compares the printed result
 * with literal text, so parsing and formatting are checked together. The string helpers are then
 * called directly. The printed names come out sorted and without duplicates, an empty name shows
 * as "", and only spaces are trimmed, so tabs stay.
 */
#include "cli/parse.h"

#include <gtest/gtest.h>

#include "depend/format.h"

namespace fdkeeper {
namespace {

TEST(Parse, Components) {
  static const struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"A,B,C", "{A, B, C}"},   {" A , B ", "{A, B}"}, {"B,A,B", "{A, B}"},
      {"A,,B", "{\"\", A, B}"}, {"A,", "{\"\", A}"},   {"A,A", "{A}"},
      {"A B,C", "{A B, C}"},    {"A\t,C", "{A\t, C}"}, {"A->B,C", "{A->B, C}"},
      {"a,A", "{A, a}"},        {" A ", "{A}"},        {"", "{\"\"}"},
      {"   ", "{\"\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, toString(readDecomp(c.line))) << '"' << c.line << '"';
  }
}

TEST(Parse, Dependencies) {
  static const struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"A->B", "{A} -> {B}"},
      {" A , B -> C,D ", "{A, B} -> {C, D}"},
      {"A ->", "{A} -> {\"\"}"},
      {"-> B", "{\"\"} -> {B}"},
      {"->", "{\"\"} -> {\"\"}"},
      {"A B", "{} -> {}"},
      {"A->B->C", "{} -> {}"},
      {"A-->B", "{A-} -> {B}"},
      {"A- >B", "{} -> {}"},
      {"A->>B", "{A} -> {>B}"},
      {"A->->B", "{} -> {}"},
      {">-A->B>", "{>-A} -> {B>}"},
      {"", "{} -> {}"},
      {"   ", "{} -> {}"},
      {"A,,B->C", "{\"\", A, B} -> {C}"},
      {"\xE9,a->\tB", "{a, \xE9} -> {\tB}"},
      {"abcdefg->h,i", "{abcdefg} -> {h, i}"},  // the arrow across 8 bytes
  };
  for (const auto& c : cases) {
    // A line without exactly one arrow gives {} -> {}, while an empty side beside a single arrow
    // gives {""}.
    EXPECT_EQ(c.want, toString(readDependency(c.line))) << '"' << c.line << '"';
  }
  // Lines about 64 bytes long, split by their masks up to 64 bytes and by
  // searches past it.
  for (std::size_t size = 62; size <= 66; ++size) {
    const std::string left(size - 5, 'a');
    EXPECT_EQ("{" + left + "} -> {b, c}",
              toString(readDependency(left + "->b,c")))
        << size;
    // The second arrow ends the line: at size 65 it takes bytes 63 and 64, counted from 0, so it
    // straddles the 64-byte edge and must still be counted.
    EXPECT_EQ("{} -> {}", toString(readDependency(left + "->b->"))) << size;
  }
}

TEST(Parse, Helpers) {
  EXPECT_EQ("", trim("   "));
  EXPECT_EQ("a b", trim(" a b "));
  EXPECT_EQ("\ta", trim("\ta "));
  EXPECT_EQ(2, countString("A,B,C", ","));
  EXPECT_EQ(2, countString("A->B->C", "->"));
  EXPECT_EQ(0, countString("", ","));
  EXPECT_EQ(1, countString("A-->B", "->"));
  // Unlike the printed components, the pieces keep their order, and empty ones at both ends stay.
  EXPECT_EQ((std::vector<std::string>{"", "A", ""}), split(",A ,", ","));
  EXPECT_EQ((std::vector<std::string>{"A"}), split(" A ", ","));
}

}  // namespace
}  // namespace fdkeeper
