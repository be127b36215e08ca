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
  // Space for a name every four bytes, a set every sixteen: enough for most
  // sources, so that the arrays are not copied as they grow; pages never
  // written are never taken.
  const std::size_t bytes = std::min<std::size_t>(input.size, 1u << 30);
  builder.lefts.reserve(bytes / 4);
  builder.rights.reserve(bytes / 8);
  builder.leftBegin.reserve(bytes / 16);
  builder.rightBegin.reserve(bytes / 16);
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
