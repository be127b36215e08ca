#include "cli/sections.h"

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

void addNames(SourceBuilder& builder, std::string_view list,
              std::vector<std::string_view>& names, std::vector<int>& to) {
  names.clear();
  splitNames(list, names);
  for (const std::string_view name : names) {
    to.push_back(intern(builder, name));
  }
}

void addComponent(SourceBuilder& builder, const std::string& line,
                  std::vector<std::string_view>& names) {
  addNames(builder, line, names, builder.componentNames);
  closeComponent(builder);
}

// A line of the wrong shape gives the empty dependency.
void addDependency(SourceBuilder& builder, const std::string& line,
                   std::vector<std::string_view>& names) {
  std::string_view left, right;
  if (splitSides(line, left, right)) {
    addNames(builder, left, names, builder.lefts);
    addNames(builder, right, names, builder.rights);
  }
  closeDependency(builder);
}

}  // namespace

Sections readSections(LineReader& input, std::FILE* report) {
  SourceBuilder builder;
  std::vector<std::string_view> names;
  std::string line;

  // The first line is always a component, even when it is empty.
  readLine(input, line);
  addComponent(builder, line, names);
  writeLine(report, line);
  while (!line.empty()) {
    readLine(input, line);
    if (line.empty()) break;
    addComponent(builder, line, names);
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
  addDependency(builder, line, names);
  writeLine(report, line);
  while (!line.empty() && !input.atEnd) {
    readLine(input, line);
    if (line.empty()) break;
    addDependency(builder, line, names);
    writeLine(report, line);
  }
  writeLine(report, "");
  return {finishSource(std::move(builder))};
}

}  // namespace fdkeeper
