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
// its names depends on the reaches after it. Loss i of the walk has the
// missing names [missingBegin[i], missingBegin[i + 1]) and, while the
// reaches are within the limit, the reach [reachBegin[i], reachBegin[i +
// 1]). The walk goes from the last dependency to the first: a reach that
// comes to hold the left side of one met before takes up that one's reach
// (depend/reach.h), and the ladder's rungs come in ascending order, each
// reach holding the left side of the next rung. With its names the other
// way the walk meets a rung's loss before the losses above it, and hands
// those first (forEachLoss, early): the losses come in no set order.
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
  const auto visit = [&](int d, const LostReach& reach) {
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      if (!reachHolds(reach, t.rights[i])) {
        losses.missing.push_back(t.rights[i]);
      }
    }
    losses.missingBegin.push_back(losses.missing.size());
    losses.lost.push_back(d);
    const std::size_t size = reachSize(reach);
    losses.reachSize.push_back(static_cast<int>(size));
    losses.total += size;
    // Past the limit no reach shows its names: those held so far go, and
    // the rest are counted without being listed.
    if (losses.total <= limit) {
      const std::vector<int> names = reachNames(reach);
      losses.reaches.insert(losses.reaches.end(), names.begin(), names.end());
      losses.reachBegin.push_back(losses.reaches.size());
    } else if (!losses.reaches.empty()) {
      std::vector<int>().swap(losses.reaches);
    }
  };
  if (sections.verdictEngine) {
    forEachLoss(source, *sections.verdictEngine, false, visit, true, true);
  } else {
    forEachLoss(source, false, visit, kSizedBudget, true, true);
  }
  const bool inFull = losses.total <= limit;
  Lines lines(out, source.index);
  const std::size_t lostCount = losses.lost.size();
  // The walk meets the losses from the last, and those handed before their
  // turn break that order: each dependency finds its loss, if any, here.
  std::vector<int> lossOf(static_cast<std::size_t>(count), -1);
  for (std::size_t k = 0; k < lostCount; ++k) {
    lossOf[losses.lost[k]] = static_cast<int>(k);
  }
  for (int d = 0; d < count; ++d) {
    lines.dependency(t, d);
    if (lossOf[d] < 0) {
      lines.text(" preserved\n");
      continue;
    }
    const auto k = static_cast<std::size_t>(lossOf[d]);
    if (inFull) {
      lines.text(" lost: reach ");
      lines.names(losses.reaches.data() + losses.reachBegin[k],
                  losses.reaches.data() + losses.reachBegin[k + 1]);
    } else {
      const int size = losses.reachSize[k];
      lines.text(" lost: reach of " + std::to_string(size) +
                 (size == 1 ? " name" : " names"));
    }
    lines.text("; missing ");
    lines.names(losses.missing.data() + losses.missingBegin[k],
                losses.missing.data() + losses.missingBegin[k + 1]);
    lines.text("\n");
  }
  if (!inFull) {
    lines.text("the reaches hold " + std::to_string(losses.total) +
               " names, more than the " + std::to_string(limit) +
               " shown in full; FDKEEPER_EXPLAIN=full shows them\n");
  }
  lines.text(std::to_string(count) +
             (count == 1 ? " dependency, " : " dependencies, ") +
             std::to_string(lostCount) + " lost\n");
}

void writeExplainBlock(std::ostream& out, const Sections& sections) {
  const char* whole = std::getenv("FDKEEPER_EXPLAIN");
  const bool full = whole != nullptr && std::string(whole) == "full";
  writeExplainBlockWithin(
      out, sections, full ? static_cast<std::size_t>(-1) : kExplainNameLimit);
}

}  // namespace fdkeeper
