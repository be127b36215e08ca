#include "cli/sections.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/parse.h"

namespace fdkeeper {

namespace {

void writeLine(std::FILE* report, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), report);
  std::fputc('\n', report);
}

void mark(Reading& reading, LineKind kind, std::size_t line) {
  LineMarks& marks = reading[kind];
  if (marks.lines.size() < kKeptLines) marks.lines.push_back(line);
  ++marks.count;
}

bool allSpaces(const std::string& line) {
  return !line.empty() && line[0] == ' ' &&
         line.find_first_not_of(' ') == std::string::npos;
}

// What the reader saw of the line just read, whichever section takes it.
void markRead(Reading& reading, const LineReader& input) {
  if (input.cutAtNul) mark(reading, LineKind::kNul, input.lines);
  if (input.failed && reading[LineKind::kCut].count == 0) {
    mark(reading, LineKind::kCut, input.lines);
  }
}

// The source as it is read, and the first line of each name by the number
// of first sight.
struct Taking {
  SourceBuilder builder;
  std::vector<std::size_t> componentLineOf, dependencyLineOf;
  std::vector<std::string_view> names;  // scratch for one line
};

void addNames(Taking& taking, std::string_view list, std::vector<int>& to,
              std::vector<std::size_t>& lineOf, std::size_t line) {
  taking.names.clear();
  splitNames(list, taking.names);
  for (const std::string_view name : taking.names) {
    const int n = intern(taking.builder, name);
    to.push_back(n);
    if (static_cast<std::size_t>(n) >= lineOf.size()) {
      lineOf.resize(taking.builder.names.size(), 0);
    }
    if (lineOf[n] == 0) lineOf[n] = line;
  }
}

void takeComponent(Taking& taking, Reading& reading, const LineReader& input,
                   const std::string& line) {
  addNames(taking, line, taking.builder.componentNames, taking.componentLineOf,
           input.lines);
  closeComponent(taking.builder);
  if (allSpaces(line)) mark(reading, LineKind::kSpaces, input.lines);
  // Most often a dependency that lost the empty line before it.
  if (line.find("->") != std::string::npos) {
    mark(reading, LineKind::kComponentArrow, input.lines);
  }
}

// A line of the wrong shape gives the empty dependency; the checks on why
// run on those lines alone.
void takeDependency(Taking& taking, Reading& reading, const std::string& line,
                    std::size_t number) {
  std::string_view left, right;
  const bool shaped = splitSides(line, left, right);
  if (shaped) {
    addNames(taking, left, taking.builder.lefts, taking.dependencyLineOf,
             number);
    addNames(taking, right, taking.builder.rights, taking.dependencyLineOf,
             number);
  }
  closeDependency(taking.builder);
  if (line.empty() || shaped) return;
  if (allSpaces(line)) {
    mark(reading, LineKind::kDependencySpaces, number);
  } else if (countString(line, "->") > 1) {
    mark(reading, LineKind::kSeveralArrows, number);
  } else if (line.find("=>") != std::string::npos ||
             line.find("\xE2\x86\x92") != std::string::npos ||  // U+2192
             line.find("\xE2\x9F\xB6") != std::string::npos) {  // U+27F6
    mark(reading, LineKind::kOtherArrow, number);
  } else {
    mark(reading, LineKind::kNoArrow, number);
  }
}

}  // namespace

Sections readSections(LineReader& input, std::FILE* report) {
  Sections sections;
  Reading& reading = sections.reading;
  Taking taking;
  // Space for a name every four bytes, a set every sixteen: enough for most
  // sources, so that the arrays are not copied as they grow; pages never
  // written are never taken.
  const std::size_t bytes = std::min<std::size_t>(input.size, 1u << 30);
  taking.builder.lefts.reserve(bytes / 4);
  taking.builder.rights.reserve(bytes / 8);
  taking.builder.leftBegin.reserve(bytes / 16);
  taking.builder.rightBegin.reserve(bytes / 16);
  std::string line;

  // The first line is always a component, even when it is empty.
  readLine(input, line);
  markRead(reading, input);
  if (line.empty() && input.lines == 1) {
    mark(reading, LineKind::kEmptyFirst, 1);
  }
  takeComponent(taking, reading, input, line);
  writeLine(report, line);
  while (!line.empty()) {
    readLine(input, line);
    markRead(reading, input);
    if (line.empty()) break;
    takeComponent(taking, reading, input, line);
    writeLine(report, line);
  }

  // The section ended at an empty line. However many empty lines follow it,
  // they are skipped up to the first line that is not, and one is written.
  while (!input.atEnd && !input.failed) {
    readLine(input, line);
    markRead(reading, input);
    if (!line.empty()) break;
  }
  writeLine(report, "");

  // The first dependency line is taken whatever it holds; at the end of the
  // input it is the empty line, which gives the empty dependency.
  takeDependency(taking, reading, line, line.empty() ? 0 : input.lines);
  writeLine(report, line);
  while (!line.empty() && !input.atEnd) {
    readLine(input, line);
    markRead(reading, input);
    if (line.empty()) break;
    takeDependency(taking, reading, line, input.lines);
    writeLine(report, line);
  }
  writeLine(report, "");
  reading.lines = input.lines;
  reading.endedAtEmptyLine = !input.atEnd && !input.failed;

  std::vector<int> finalNumbers;
  sections.source = finishSource(std::move(taking.builder), &finalNumbers);
  const auto renumbered = [&](const std::vector<std::size_t>& byFirstSight) {
    std::vector<std::size_t> lines(finalNumbers.size(), 0);
    for (std::size_t n = 0; n < byFirstSight.size(); ++n) {
      lines[finalNumbers[n]] = byFirstSight[n];
    }
    return lines;
  };
  reading.componentLineOf = renumbered(taking.componentLineOf);
  reading.dependencyLineOf = renumbered(taking.dependencyLineOf);
  return sections;
}

void countUnread(LineReader& input, Reading& reading) {
  if (!reading.endedAtEmptyLine) return;
  const bool broken = input.broken;
  std::string line;
  for (;;) {
    readLine(input, line);
    if (line.empty() && (input.atEnd || input.failed)) break;
    if (line.empty()) continue;
    if (reading.unreadLines++ == 0) reading.firstUnread = input.lines;
  }
  if (!broken && input.broken) {
    input.broken = false;
    if (input.file != nullptr) std::clearerr(input.file);
  }
}

}  // namespace fdkeeper
