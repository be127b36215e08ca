// The numbered source the run reads against the string sets that the
// library's parsers give for the same lines: the same names, sets and order.
#include "depend/source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "cli/parse.h"
#include "cli/sections.h"
#include "depend/format.h"
#include "tests/support/scratch.h"

namespace fdkeeper {
namespace {

// Prints every array of a source, so that two compare as one string.
std::string show(const Source& source) {
  std::string text = "names:";
  for (const Attribute& name : source.index.names) text += " \"" + name + '"';
  const auto list = [&](const char* what, const std::vector<int>& values) {
    text += std::string("\n") + what + ":";
    for (const int value : values) text += " " + std::to_string(value);
  };
  list("componentBegin", source.componentBegin);
  list("componentNames", source.componentNames);
  const DependencyTable& t = source.dependencies;
  list("leftBegin", t.leftBegin);
  list("lefts", t.lefts);
  list("rightBegin", t.rightBegin);
  list("rights", t.rights);
  list("userBegin", t.userBegin);
  list("users", t.users);
  list("unconditional", t.unconditional);
  return text;
}

// Reads source text as the run does; the echo goes nowhere.
Source readSource(const std::string& text, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  LineReader input;
  EXPECT_TRUE(openLines(path.c_str(), input));
  std::FILE* report = std::fopen("/dev/null", "w");
  Sections sections = readSections(input, report);
  std::fclose(report);
  closeLines(input);
  return std::move(sections.source);
}

// The sets the library's parsers give for the lines the run takes.
Source parsedSource(const std::vector<std::string>& components,
                    const std::vector<std::string>& dependencies) {
  Decomposition decomposition;
  for (const std::string& line : components) {
    decomposition.insert(readDecomp(line));
  }
  DependencySet set;
  for (const std::string& line : dependencies) {
    set.insert(readDependency(line));
  }
  return numberSource(decomposition, set);
}

// Lines with repeated names and sets, spaces around names, the empty name,
// tabs, bytes above ASCII, a proper prefix, case, names of eight bytes and
// of nine, dashes and '>' inside names, lines with no arrow or two, and an
// empty left or right side; now and then a long list that shares its first
// names with the other long lists, so that sets differ only past what a
// short key holds, and lines pass 64 bytes.
std::string drawLine(std::mt19937& rng, bool dependency) {
  static const char* const kNames[] = {
      "",   "A",        "AB",        "B",  "a",  "A\t", "\xE9",
      " C", "C ",       "D",         "-",  ">",  "a-",  "\xAD>",
      "-C", "abcdefgh", "abcdefghi", "B-", "z>", "ab,"};
  constexpr unsigned kCount = sizeof kNames / sizeof kNames[0];
  const auto below = [&](unsigned n) { return rng() % n; };
  const auto names = [&] {
    std::string list;
    if (below(8) == 0) {
      for (unsigned i = 0; i < 9; ++i) list += "n" + std::to_string(i) + ",";
      return list + "z" + std::to_string(below(300)) + ",z" +
             std::to_string(below(300));
    }
    for (unsigned i = below(4); i > 0; --i) {
      list += kNames[below(kCount)];
      if (i > 1) list += ",";
    }
    return list.empty() ? std::string(kNames[1 + below(kCount - 1)]) : list;
  };
  if (!dependency) return names();
  switch (below(10)) {
    case 0:  // no arrow
      return names();
    case 1:  // two
      return names() + "->" + names() + "->";
    case 2:
      return "->" + names();
    case 3:
      return names() + "->";
    case 4:
    case 5:
      return names() + " -> " + names();
    default:
      return names() + "->" + names();
  }
}

TEST(Source, ReadingMatchesTheParsedSets) {
  const testing_support::ScratchFolder scratch;
  const std::string path = (scratch.path() / "source").string();
  std::mt19937 rng(20261215);
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::string> components, dependencies;
    std::string text;
    // Equal lines must collapse into one set, next to each other or not.
    for (unsigned n = 1 + rng() % 6; n > 0; --n) {
      components.push_back(drawLine(rng, false));
      text += components.back() + "\n";
      if (rng() % 4 == 0) text += components.back() + "\n";
    }
    text += "\n";
    for (unsigned n = 1 + rng() % 10; n > 0; --n) {
      dependencies.push_back(drawLine(rng, true));
      text += dependencies.back() + "\n";
      if (rng() % 4 == 0) text += dependencies.back() + "\n";
    }
    ASSERT_EQ(show(parsedSource(components, dependencies)),
              show(readSource(text, path)))
        << text;
  }
}

// Sources past the few lines above: enough sets to be sorted by buckets,
// numbers of one to three bytes, and sets that agree on more first names
// than a key holds, so that whole keys, cut keys and repeats all occur; and
// left sides of a name or two, whose table fills the sort's arrays after it.
TEST(Source, LargeSourcesMatchTheParsedSets) {
  static const struct {
    const char* name;
    unsigned names;   // distinct names drawn from
    unsigned shared;  // first names shared by many sets
    unsigned lines;   // of each section
    unsigned left;    // names of a left side beyond the first, below this
  } cases[] = {
      {"few names, many repeats", 60, 0, 3000, 4},
      {"few names, long shared starts", 60, 9, 3000, 4},
      {"numbers of three bytes", 100000, 3, 2000, 4},
      {"short left sides", 60, 0, 3000, 2},
  };
  const testing_support::ScratchFolder scratch;
  const std::string path = (scratch.path() / "source").string();
  std::mt19937 rng(20261216);
  for (const auto& c : cases) {
    const auto list = [&](unsigned most) {
      std::string text;
      const bool shares = c.shared > 0 && rng() % 2 == 0;
      for (unsigned i = 0; shares && i < c.shared; ++i) {
        text += "s" + std::to_string(i) + ",";
      }
      for (unsigned n = rng() % most; n > 0; --n) {
        text += "n" + std::to_string(rng() % c.names) + ",";
      }
      return text + "n" + std::to_string(rng() % c.names);
    };
    std::vector<std::string> components, dependencies;
    std::string text;
    for (unsigned i = 0; i < c.lines; ++i) {
      components.push_back(list(6));
      text += components.back() + "\n";
    }
    text += "\n";
    for (unsigned i = 0; i < c.lines; ++i) {
      dependencies.push_back(rng() % 5 == 0 && i > 0
                                 ? dependencies[rng() % i]
                                 : list(c.left) + " -> " + list(2));
      text += dependencies.back() + "\n";
    }
    EXPECT_EQ(show(parsedSource(components, dependencies)),
              show(readSource(text, path)))
        << c.name;
  }
}

TEST(Source, SetsComeBackUnchanged) {
  const Decomposition decomposition = {{"", "A"}, {"A", "AB"}, {"B"}};
  const DependencySet dependencies = {
      {{}, {}}, {{"A"}, {"B"}}, {{"A"}, {"AB", "\xE9"}}, {{"AB", "B"}, {""}}};
  const Source source = numberSource(decomposition, dependencies);
  EXPECT_EQ(decomposition, decompositionOf(source));
  EXPECT_EQ(dependencies, dependenciesOf(source));
}

// Short names are found by their bytes as one word and their length: names
// of each length up to past a word, that differ from a base name in one byte
// at each place, or only in length, must each get a number of their own,
// and the same number when seen again, whatever came between.
TEST(Source, InterningTellsEveryShortNameApart) {
  SourceBuilder builder;
  std::vector<std::string> names;
  for (std::size_t length = 0; length <= 10; ++length) {
    const std::string base(length, 'a');
    names.push_back(base);
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'b', '\0', '\xFF'}) {
        std::string name = base;
        name[at] = byte;
        names.push_back(name);
      }
    }
  }
  std::vector<int> numbers;
  numbers.reserve(names.size());
  for (const std::string& name : names) {
    numbers.push_back(intern(builder, name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(numbers[i], intern(builder, names[i])) << i;
    for (std::size_t j = 0; j < i; ++j) {
      if (names[i] != names[j]) {
        EXPECT_NE(numbers[i], numbers[j]) << i << j;
      }
    }
  }
}

}  // namespace
}  // namespace fdkeeper
