#include "cli/sections.h"

#include <string>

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

void takeComponent(Sections& sections, const LineReader& input,
                   const std::string& line) {
  const auto inserted = sections.decomposition.insert(readDecomp(line));
  if (inserted.second) {
    sections.reading.componentLines.emplace_back(&*inserted.first, input.lines);
  }
  if (allSpaces(line)) mark(sections.reading, LineKind::kSpaces, input.lines);
}

void takeDependency(Sections& sections, const std::string& line,
                    std::size_t number) {
  const auto inserted = sections.dependencies.insert(readDependency(line));
  if (inserted.second) {
    sections.reading.dependencyLines.emplace_back(&*inserted.first, number);
  }
  // Only a line with no "->" or several gives the empty dependency; the
  // checks below run on those lines alone.
  if (!inserted.first->first.empty() || line.empty()) return;
  Reading& reading = sections.reading;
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
  std::string line;

  // The first line is always a component, even when it is empty.
  readLine(input, line);
  markRead(reading, input);
  if (line.empty() && input.lines == 1) {
    mark(reading, LineKind::kEmptyFirst, 1);
  }
  takeComponent(sections, input, line);
  writeLine(report, line);
  while (!line.empty()) {
    readLine(input, line);
    markRead(reading, input);
    if (line.empty()) break;
    takeComponent(sections, input, line);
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
  takeDependency(sections, line, line.empty() ? 0 : input.lines);
  writeLine(report, line);
  while (!line.empty() && !input.atEnd) {
    readLine(input, line);
    markRead(reading, input);
    if (line.empty()) break;
    takeDependency(sections, line, input.lines);
    writeLine(report, line);
  }
  writeLine(report, "");
  reading.lines = input.lines;
  reading.endedAtEmptyLine = !input.atEnd && !input.failed;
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
