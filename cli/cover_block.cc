#include "cli/cover_block.h"

#include <algorithm>
#include <string>
#include <vector>

#include "depend/format.h"
#include "depend/minimum_cover.h"

namespace fdkeeper {

namespace {

std::string counted(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " dependency" : " dependencies");
}

void appendSet(std::string& line, const AttributeIndex& index,
               const std::vector<int>& names) {
  appendNames(line, index, names.data(), names.data() + names.size());
}

void appendSides(std::string& line, const AttributeIndex& index,
                 const Sides& sides) {
  appendSet(line, index, sides.left);
  line += " -> ";
  appendSet(line, index, sides.right);
}

// Returns the line of one step, without its end.
std::string stepText(const AttributeIndex& index, const CoverStep& step) {
  std::string line = "  ";
  appendSides(line, index, step.at);
  line += ": ";
  switch (step.kind) {
    case CoverStepKind::kEmptyRight:
      line += "drop it, as its right side is empty";
      break;
    case CoverStepKind::kRightOnLeft:
      line += "drop ";
      appendSet(line, index, step.names);
      line += " from the right, as it is on the left";
      break;
    case CoverStepKind::kLeftNames: {
      line += "drop ";
      appendSet(line, index, step.names);
      line += " from the left, as ";
      std::vector<int> rest;
      for (int a : step.at.left) {
        if (!std::binary_search(step.names.begin(), step.names.end(), a)) {
          rest.push_back(a);
        }
      }
      appendSet(line, index, rest);
      line += "+ holds ";
      appendSet(line, index, step.at.right);
      break;
    }
    case CoverStepKind::kFollows:
      line += "drop it, as it follows from ";
      for (std::size_t i = 0; i < step.from.size(); ++i) {
        if (i > 0) line += ", then ";
        appendSides(line, index, step.from[i]);
      }
      break;
    case CoverStepKind::kJoined:
      line += "joined from ";
      for (std::size_t i = 0; i < step.from.size(); ++i) {
        if (i > 0) line += " and ";
        appendSides(line, index, step.from[i]);
      }
      break;
    case CoverStepKind::kMerged:
      line += "merge into ";
      appendSides(line, index, step.from[0]);
      line += ", giving ";
      appendSides(line, index, step.from[1]);
      line += ", as ";
      appendSet(line, index, step.at.left);
      line += "+ = ";
      appendSet(line, index, step.from[0].left);
      line += "+ and ";
      appendSet(line, index, step.at.left);
      line += " reaches ";
      appendSet(line, index, step.from[0].left);
      line += " without the dependencies whose left side has that closure";
      break;
    case CoverStepKind::kRightNames:
      line += "drop ";
      appendSet(line, index, step.names);
      line += " from the right, as ";
      appendSet(line, index, step.at.left);
      line += "+ holds ";
      appendSet(line, index, step.names);
      line += step.names.size() == 1 ? " without it" : " without them";
      break;
  }
  return line;
}

}  // namespace

void writeCoverBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  const std::size_t names = source.index.names.size();
  const MinimumCover cover = minimumCover(source.dependencies, names);
  out << "minimum cover: the fewest dependencies of any equivalent set, no "
         "name on either side that can go; not the fewest names, which is "
         "NP-hard to find\n";
  std::string line;
  const int size = static_cast<int>(cover.cover.leftBegin.size()) - 1;
  const std::size_t given = source.dependencies.leftBegin.empty()
                                ? 0
                                : source.dependencies.leftBegin.size() - 1;
  for (int d = 0; d < size; ++d) {
    line.clear();
    appendDependency(line, source.index, cover.cover, d);
    out << line << '\n';
  }
  out << counted(static_cast<std::size_t>(size)) << ", from " << given << '\n';
  out << "steps, right sides split by name and joined by left side:\n";
  bool any = false;
  visitCoverSteps(source.dependencies, names, cover,
                  [&](const CoverStep& step) {
                    any = true;
                    out << stepText(source.index, step) << '\n';
                  });
  if (!any) out << "  none: the dependencies are a minimum cover as given\n";
}

}  // namespace fdkeeper
