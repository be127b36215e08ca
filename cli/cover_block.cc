/*
 * Prints a minimum cover of the source's dependencies, then a line for each step that led to it.
 * minimumCover runs first, as visitCoverSteps takes its result and hands the steps one at a time
 * to a callback. Each step becomes a line in one text buffer, which flushFull empties to the
 * stream once it has grown large. The heading goes straight to the stream, so it must be written
 * before the buffer is first flushed.
 */
#include "cli/cover_block.h"

#include <algorithm>
#include <iterator>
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

// Returns the left side of a step's dependency less the names it drops.
std::vector<int> leftKept(const CoverStep& step) {
  // set_difference needs both inputs sorted, so the names in a step must stay in ascending order:
  // left 1, 3, 5 less names 3 gives 1, 5.
  std::vector<int> rest;
  std::set_difference(step.at.left.begin(), step.at.left.end(),
                      step.names.begin(), step.names.end(),
                      std::back_inserter(rest));
  return rest;
}

// Appends the line of one step, without its end.
void appendStep(std::string& line, const AttributeIndex& index,
                const CoverStep& step) {
  line += "  ";
  appendSides(line, index, step.at);
  line += ": ";
  // What from holds depends on the kind: the proof's dependencies for kFollows, the parts for
  // kJoined, and for kMerged the target, then the result.
  switch (step.kind) {
    case CoverStepKind::kEmptyRight:
      line += "drop it, as its right side is empty";
      break;
    case CoverStepKind::kRightOnLeft:
      line += "drop ";
      appendSet(line, index, step.names);
      line += " from the right, as it is on the left";
      break;
    // The braces keep rest local: without them the later case labels would jump past its
    // initialization, which does not compile.
    case CoverStepKind::kLeftNames: {
      line += "drop ";
      appendSet(line, index, step.names);
      line += " from the left, as ";
      const std::vector<int> rest = leftKept(step);
      appendSet(line, index, rest);
      line += "+ holds ";
      appendSet(line, index, step.at.right);
      break;
    }
    case CoverStepKind::kFollows:
      // The cover has one dependency per left side, so its left side names
      // it, and a line stays short whatever the right side holds.
      if (step.longProof) {
        line += "drop it, as it follows from more than " +
                std::to_string(kListedProof) +
                " of the cover's dependencies, the last that of ";
        // Reads from.back(), so a step marked longProof still needs at least one entry in from.
        appendSet(line, index, step.from.back().left);
        break;
      }
      line += "drop it, as it follows from the cover's dependencies of ";
      for (std::size_t i = 0; i < step.from.size(); ++i) {
        if (i > 0) line += ", then of ";
        appendSet(line, index, step.from[i].left);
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
      // For A -> B, C with names C the line ends: drop {C} from the right, as {A}+ holds {C}
      // without it.
      line += step.names.size() == 1 ? " without it" : " without them";
      break;
  }
}

// The block's text, written out in large pieces: a million steps cost one
// string, not a million.
constexpr std::size_t kFlushAt = std::size_t{1} << 16;
void flushFull(std::ostream& out, std::string& text) {
  // The calls here come after a line's end, so a piece may run past 65,536 bytes but does not stop
  // in mid-line.
  if (text.size() < kFlushAt) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
}

}  // namespace

void writeCoverBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  const std::size_t names = source.index.names.size();
  const MinimumCover cover = minimumCover(source.dependencies, names);
  out << "minimum cover: the fewest dependencies of any equivalent set, no "
         "name on either side that can go; not the fewest names, which is "
         "NP-hard to find\n";
  std::string text;
  const int size = static_cast<int>(cover.cover.leftBegin.size()) - 1;
  // leftBegin holds one offset more than there are dependencies, so 5 offsets mean 4; an empty one
  // means none, and taking 1 from its size would wrap around.
  const std::size_t given = source.dependencies.leftBegin.empty()
                                ? 0
                                : source.dependencies.leftBegin.size() - 1;
  for (int d = 0; d < size; ++d) {
    appendDependency(text, source.index, cover.cover, d);
    text += '\n';
    flushFull(out, text);
  }
  text += counted(static_cast<std::size_t>(size)) + ", from " +
          std::to_string(given) + '\n';
  text += "steps, right sides split by name and joined by left side:\n";
  // Set by the callback, which is how the code after the visit learns whether there was a step.
  bool any = false;
  visitCoverSteps(source.dependencies, names, cover,
                  [&](const CoverStep& step) {
                    any = true;
                    appendStep(text, source.index, step);
                    text += '\n';
                    flushFull(out, text);
                  });
  if (!any) text += "  none: the dependencies are a minimum cover as given\n";
  // Writes what stayed below the flush size; without it the end of the block would be lost.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace fdkeeper
