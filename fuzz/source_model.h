// A plain model of how a source file is read, for the fuzz targets to hold
// the tool against: the line rules and the walk through the two sections,
// restated over a string with indexes instead of a buffered file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/line_reader.h"

namespace fdkeeper::model {

// The tool's own limit: the model restates the rules, not the number.
inline constexpr std::size_t kLongestLine = kMaxLine;

struct Reader {
  std::string data;
  std::size_t at = 0;
  bool atEnd = false;   // the input is used up
  bool failed = false;  // a line was too long: every later read is empty
};

// The next line: up to the next LF, without the CR of a CR LF pair, cut to the
// longest line (after which reading fails), then cut at its first NUL.
inline std::string next(Reader& reader) {
  if (reader.failed || reader.atEnd) return {};
  if (reader.at == reader.data.size()) {
    reader.atEnd = true;
    return {};
  }
  const std::size_t lf = reader.data.find('\n', reader.at);
  std::string line;
  if (lf == std::string::npos) {
    line = reader.data.substr(reader.at);
    reader.at = reader.data.size();
    reader.atEnd = true;
  } else {
    line = reader.data.substr(reader.at, lf - reader.at);
    reader.at = lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if (line.size() > kLongestLine) {
    line.resize(kLongestLine);
    reader.failed = true;
  }
  return line.substr(0, line.find('\0'));
}

// The lines the run takes from a source, by section, and the report's echo.
struct Walk {
  std::vector<std::string> components;
  std::vector<std::string> dependencies;
  std::string echo;  // every report byte before the verdict line
};

inline Walk walk(const std::string& source) {
  Reader reader{source};
  Walk walk;
  // The first line is a component whatever it holds; an empty line ends the
  // section, and empty lines are skipped up to the first dependency line,
  // which is taken whatever it holds (empty at the end of the input).
  std::string line = next(reader);
  walk.components.push_back(line);
  while (!line.empty()) {
    line = next(reader);
    if (!line.empty()) walk.components.push_back(line);
  }
  while (line.empty() && !reader.atEnd && !reader.failed) line = next(reader);
  walk.dependencies.push_back(line);
  while (!line.empty() && !reader.atEnd) {
    line = next(reader);
    if (!line.empty()) walk.dependencies.push_back(line);
  }
  for (const std::string& component : walk.components) {
    walk.echo += component + "\n";
  }
  walk.echo += "\n";
  for (const std::string& dependency : walk.dependencies) {
    walk.echo += dependency + "\n";
  }
  walk.echo += "\n";
  return walk;
}

// Returns true when line could have been read from source: it is a piece of
// source between line ends, cut as the line rules cut.
inline bool isLineOf(const std::string& line, const std::string& source) {
  Reader reader{source};
  while (!reader.atEnd && !reader.failed) {
    if (next(reader) == line) return true;
  }
  return line.empty();
}

}  // namespace fdkeeper::model
