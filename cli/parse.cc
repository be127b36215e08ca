/*
 * Reads names and dependencies out of single lines. The name readers all go through forEachName or
 * forEachSideName of the header, so trimming and empty names follow one rule, and the functions
 * here only collect what those pass on.
 */
#include "cli/parse.h"

namespace fdkeeper {

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // Text that is empty or all spaces ends here; substr would throw on npos.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

int countString(const std::string& text, const std::string& pattern) {
  int count = 0;
  // Each search resumes after the whole match, so "aa" occurs twice in "aaaa". An empty pattern
  // would never advance.
  for (auto at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + pattern.size())) {
    ++count;
  }
  return count;
}

std::vector<std::string> split(const std::string& text,
                               const std::string& delimiter) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (auto at = text.find(delimiter); at != std::string::npos;
       at = text.find(delimiter, start)) {
    pieces.push_back(trim(text.substr(start, at - start)));
    start = at + delimiter.size();
  }
  // What follows the last delimiter, or the whole text when there is none, so the result is never
  // empty.
  pieces.push_back(trim(text.substr(start)));
  return pieces;
}

namespace {

AttributeSet namesOf(std::string_view list) {
  std::vector<std::string_view> names;
  splitNames(list, names);
  return AttributeSet(names.begin(), names.end());
}

}  // namespace

void splitNames(std::string_view list, std::vector<std::string_view>& names) {
  forEachName(list, [&](std::string_view name) { names.push_back(name); });
}

bool splitSides(std::string_view line, std::string_view& left,
                std::string_view& right) {
  const auto arrow = line.find("->");
  // The second search starts past the first arrow. On false, left and right keep their old values.
  if (arrow == std::string_view::npos ||
      line.find("->", arrow + 2) != std::string_view::npos) {
    return false;
  }
  left = line.substr(0, arrow);
  right = line.substr(arrow + 2);
  return true;
}

AttributeSet readDecomp(const std::string& line) { return namesOf(line); }

Dependency readDependency(const std::string& line) {
  Dependency dependency;
  // Names go to the first set until the first endSide call flips this; the second call, after the
  // right side, changes nothing.
  bool right = false;
  // padded is false because nothing promises readable bytes past the end of line.
  const bool taken = forEachSideName(
      line, false,
      [&](std::string_view name) {
        (right ? dependency.second : dependency.first).emplace(name);
      },
      [&] { right = true; });
  return taken ? dependency : Dependency{};
}

}  // namespace fdkeeper
