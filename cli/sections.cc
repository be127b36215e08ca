#include "cli/sections.h"

#include <string>

#include "cli/parse.h"

namespace fdkeeper {

namespace {

void writeLine(std::FILE* report, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), report);
  std::fputc('\n', report);
}

}  // namespace

Sections readSections(LineReader& input, std::FILE* report) {
  Sections sections;
  std::string line;

  // The first line is always a component, even when it is empty.
  readLine(input, line);
  sections.decomposition.insert(readDecomp(line));
  writeLine(report, line);
  while (!line.empty()) {
    readLine(input, line);
    if (line.empty()) break;
    sections.decomposition.insert(readDecomp(line));
    writeLine(report, line);
  }

  // The section ended at an empty line. However many empty lines follow it,
  // they are skipped up to the first line that is not, and one is written.
  while (!input.atEnd && !input.failed) {
    readLine(input, line);
    if (!line.empty()) break;
  }
  writeLine(report, "");

  // The first dependency line is taken whatever it holds; at the end of the
  // input it is the empty line, which gives the empty dependency.
  sections.dependencies.insert(readDependency(line));
  writeLine(report, line);
  while (!line.empty() && !input.atEnd) {
    readLine(input, line);
    if (line.empty()) break;
    sections.dependencies.insert(readDependency(line));
    writeLine(report, line);
  }
  writeLine(report, "");
  return sections;
}

}  // namespace fdkeeper
