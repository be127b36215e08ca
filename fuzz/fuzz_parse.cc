// Fuzzes the line parsers and their string helpers on one arbitrary line:
// nothing throws, and the values keep the shape the parsers promise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/parse.h"

namespace {

// Aborting makes the fuzzer record the input as a crash, and unlike assert the check stays active
// when NDEBUG is defined.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool isTrimmed(const std::string& name) {
  return name.empty() || (name.front() != ' ' && name.back() != ' ');
}

// Only the space character is cut, so a tab stays; text of spaces alone becomes empty, which the
// empty() tests catch before front() or back() is called.
std::string stripSpaces(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Cuts text at every delimiter, left to right, and trims each piece by hand.
std::vector<std::string> pieces(const std::string& text,
                                const std::string& delimiter) {
  // There is always one piece more than there are cuts: "a,,b" gives "a", "" and "b", and empty
  // text gives one empty piece. The delimiter must not be empty, or rest would never shrink.
  std::vector<std::string> result;
  std::string rest = text;
  for (;;) {
    const std::size_t at = rest.find(delimiter);
    result.push_back(stripSpaces(rest.substr(0, at)));
    // This must return before the next line, where npos plus the delimiter's size would wrap
    // around.
    if (at == std::string::npos) return result;
    rest = rest.substr(at + delimiter.size());
  }
}

void check(const std::string& line) {
  using namespace fdkeeper;
  require(trim(line) == stripSpaces(line), "trim cuts outer spaces only");

  for (const std::string delimiter : {",", "->"}) {
    const std::vector<std::string> want = pieces(line, delimiter);
    require(countString(line, delimiter) + 1 == static_cast<int>(want.size()),
            "countString counts the delimiters");
    require(split(line, delimiter) == want, "split gives the trimmed pieces");
  }

  const std::vector<std::string> names = pieces(line, ",");
  // Building a set drops order and repeats, so "b,a,b" must read as {a, b}, and an empty line as
  // the set holding just the empty name.
  require(readDecomp(line) == AttributeSet(names.begin(), names.end()),
          "readDecomp holds the trimmed comma-separated names");

  const Dependency dependency = readDependency(line);
  const std::vector<std::string> sides = pieces(line, "->");
  if (sides.size() != 2) {
    require(dependency == Dependency{}, "not one arrow: the empty dependency");
    // Without an arrow there is no sides[1] to read below.
    return;
  }
  const std::vector<std::string> left = pieces(sides[0], ",");
  const std::vector<std::string> right = pieces(sides[1], ",");
  require(dependency.first == AttributeSet(left.begin(), left.end()),
          "readDependency left side");
  require(dependency.second == AttributeSet(right.begin(), right.end()),
          "readDependency right side");
  for (const AttributeSet* side : {&dependency.first, &dependency.second}) {
    // This tells "->", whose sides each hold the empty name, from the empty dependency, whose
    // sides hold nothing.
    require(!side->empty(), "a side holds at least the empty name");
    for (const std::string& name : *side) {
      require(isTrimmed(name) && name.find(',') == std::string::npos &&
                  name.find("->") == std::string::npos,
              "a name is trimmed and holds no separator");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Passing the size keeps NUL bytes inside the line.
  const std::string line(reinterpret_cast<const char*>(data), size);
  try {
    check(line);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "parsing threw: %s\n", error.what());
    std::abort();
  }
  return 0;
}
