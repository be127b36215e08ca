#include "cli/explain.h"

#include <algorithm>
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
  void text(const char* piece) {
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

}  // namespace

void writeExplainBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  const DependencyTable& t = source.dependencies;
  const int count =
      t.leftBegin.empty() ? 0 : static_cast<int>(t.leftBegin.size()) - 1;
  Lines lines(out, source.index);
  int next = 0, lost = 0;
  std::vector<int> missing;
  const auto preservedUpTo = [&](int end) {
    for (; next < end; ++next) {
      lines.dependency(t, next);
      lines.text(" preserved\n");
    }
  };
  const auto visit = [&](int d, const std::vector<int>& reach) {
    preservedUpTo(d);
    const int* right = t.rights.data();
    missing.clear();
    std::set_difference(right + t.rightBegin[d], right + t.rightBegin[d + 1],
                        reach.begin(), reach.end(),
                        std::back_inserter(missing));
    lines.dependency(t, d);
    lines.text(" lost: reach ");
    lines.names(reach.data(), reach.data() + reach.size());
    lines.text("; missing ");
    lines.names(missing.data(), missing.data() + missing.size());
    lines.text("\n");
    ++lost;
    ++next;
  };
  if (sections.verdictEngine) {
    forEachLoss(source, *sections.verdictEngine, false, visit);
  } else {
    forEachLoss(source, false, visit);
  }
  preservedUpTo(count);
  lines.text((std::to_string(count) +
              (count == 1 ? " dependency, " : " dependencies, ") +
              std::to_string(lost) + " lost\n")
                 .c_str());
}

}  // namespace fdkeeper
