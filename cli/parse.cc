#include "cli/parse.h"

namespace fdkeeper {

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

int countString(const std::string& text, const std::string& pattern) {
  int count = 0;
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
  pieces.push_back(trim(text.substr(start)));
  return pieces;
}

namespace {

AttributeSet namesOf(const std::string& list) {
  const std::vector<std::string> pieces = split(list, ",");
  return AttributeSet(pieces.begin(), pieces.end());
}

}  // namespace

AttributeSet readDecomp(const std::string& line) { return namesOf(line); }

Dependency readDependency(const std::string& line) {
  if (countString(line, "->") != 1) return {};
  const std::vector<std::string> sides = split(line, "->");
  return {namesOf(sides[0]), namesOf(sides[1])};
}

}  // namespace fdkeeper
