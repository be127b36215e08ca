#include "cli/explain.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "depend/format.h"
#include "depend/source.h"

namespace fdkeeper {

namespace {

// The lines of the block, built in a buffer that goes out in large writes:
// a lost dependency's reach can run to thousands of names.
class Lines {
 public:
  Lines(std::ostream& out, const AttributeIndex& index)
      : out_(out), index_(index) {}
  ~Lines() { flush(); }

  void names(const int* first, const int* last) {
    appendNames(text_, index_, first, last);
  }
  void dependency(const DependencyTable& t, int d) {
    appendDependency(text_, index_, t, d);
  }
  void text(const std::string& piece) {
    text_ += piece;
    if (text_.size() >= kFlushAt) flush();
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  std::ostream& out_;
  const AttributeIndex& index_;
  std::string text_;
};

// The losses of the walk, held until it ends, since whether a reach shows
// its names depends on the reaches after it. Loss i has the missing names
// [missingBegin[i], missingBegin[i + 1]) and, while the reaches are within
// the limit, the reach [reachBegin[i], reachBegin[i + 1]).
struct Losses {
  std::vector<int> lost, reachSize;
  std::vector<std::size_t> missingBegin{0}, reachBegin{0};
  std::vector<int> missing, reaches;
  std::size_t total = 0;  // the names of every reach
};

}  // namespace

void writeExplainBlockWithin(std::ostream& out, const Sections& sections,
                             std::size_t limit) {
  const Source& source = sections.source;
  const DependencyTable& t = source.dependencies;
  const int count =
      t.leftBegin.empty() ? 0 : static_cast<int>(t.leftBegin.size()) - 1;
  Losses losses;
  const auto visit = [&](int d, const std::vector<int>& reach) {
    const int* right = t.rights.data();
    std::set_difference(right + t.rightBegin[d], right + t.rightBegin[d + 1],
                        reach.begin(), reach.end(),
                        std::back_inserter(losses.missing));
    losses.missingBegin.push_back(losses.missing.size());
    losses.lost.push_back(d);
    losses.reachSize.push_back(static_cast<int>(reach.size()));
    losses.total += reach.size();
    // Past the limit no reach shows its names: those held so far go.
    if (losses.total <= limit) {
      losses.reaches.insert(losses.reaches.end(), reach.begin(), reach.end());
      losses.reachBegin.push_back(losses.reaches.size());
    } else if (!losses.reaches.empty()) {
      std::vector<int>().swap(losses.reaches);
    }
  };
  if (sections.verdictEngine) {
    forEachLoss(source, *sections.verdictEngine, false, visit);
  } else {
    forEachLoss(source, false, visit);
  }
  const bool inFull = losses.total <= limit;
  Lines lines(out, source.index);
  int next = 0;
  for (std::size_t i = 0; i <= losses.lost.size(); ++i) {
    const int lost = i < losses.lost.size() ? losses.lost[i] : count;
    for (; next < lost; ++next) {
      lines.dependency(t, next);
      lines.text(" preserved\n");
    }
    if (i == losses.lost.size()) break;
    lines.dependency(t, lost);
    if (inFull) {
      lines.text(" lost: reach ");
      lines.names(losses.reaches.data() + losses.reachBegin[i],
                  losses.reaches.data() + losses.reachBegin[i + 1]);
    } else {
      const int size = losses.reachSize[i];
      lines.text(" lost: reach of " + std::to_string(size) +
                 (size == 1 ? " name" : " names"));
    }
    lines.text("; missing ");
    lines.names(losses.missing.data() + losses.missingBegin[i],
                losses.missing.data() + losses.missingBegin[i + 1]);
    lines.text("\n");
    ++next;
  }
  if (!inFull) {
    lines.text("the reaches hold " + std::to_string(losses.total) +
               " names, more than the " + std::to_string(limit) +
               " shown in full; FDKEEPER_EXPLAIN=full shows them\n");
  }
  lines.text(std::to_string(count) +
             (count == 1 ? " dependency, " : " dependencies, ") +
             std::to_string(losses.lost.size()) + " lost\n");
}

void writeExplainBlock(std::ostream& out, const Sections& sections) {
  const char* whole = std::getenv("FDKEEPER_EXPLAIN");
  const bool full = whole != nullptr && std::string(whole) == "full";
  writeExplainBlockWithin(
      out, sections, full ? static_cast<std::size_t>(-1) : kExplainNameLimit);
}

}  // namespace fdkeeper
