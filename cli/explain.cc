#include "cli/explain.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "depend/format.h"
#include "depend/source.h"

namespace fdkeeper {

void writeExplanation(std::ostream& out, const DependencySet& dependencies,
                      const std::vector<Loss>& losses) {
  // Losses come in the dependencies' order, so one walk pairs them up.
  auto loss = losses.begin();
  for (const Dependency& dependency : dependencies) {
    out << toString(dependency);
    if (loss != losses.end() && loss->dependency == dependency) {
      AttributeSet missing;
      std::set_difference(dependency.second.begin(), dependency.second.end(),
                          loss->reach.begin(), loss->reach.end(),
                          std::inserter(missing, missing.end()));
      out << " lost: reach " << toString(loss->reach) << "; missing "
          << toString(missing) << '\n';
      ++loss;
    } else {
      out << " preserved\n";
    }
  }
  out << dependencies.size()
      << (dependencies.size() == 1 ? " dependency, " : " dependencies, ")
      << losses.size() << " lost\n";
}

namespace {

// The lines of the block, built in a buffer that goes out in large writes:
// a lost dependency's reach can run to thousands of names.
class Lines {
 public:
  Lines(std::ostream& out, const AttributeIndex& index)
      : out_(out), index_(index) {}
  ~Lines() { flush(); }

  // Appends the names of [first, last) as toString writes a set.
  void names(const int* first, const int* last) {
    text_ += '{';
    for (const int* a = first; a != last; ++a) {
      if (a != first) text_ += ", ";
      const std::string& name = index_.names[static_cast<std::size_t>(*a)];
      if (name.empty()) {
        text_ += "\"\"";
      } else {
        text_ += name;
      }
    }
    text_ += '}';
  }
  void dependency(const DependencyTable& t, int d) {
    names(t.lefts.data() + t.leftBegin[d], t.lefts.data() + t.leftBegin[d + 1]);
    text_ += " -> ";
    names(t.rights.data() + t.rightBegin[d],
          t.rights.data() + t.rightBegin[d + 1]);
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
  forEachLoss(source, false, [&](int d, const std::vector<int>& reach) {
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
  });
  preservedUpTo(count);
  lines.text((std::to_string(count) +
              (count == 1 ? " dependency, " : " dependencies, ") +
              std::to_string(lost) + " lost\n")
                 .c_str());
}

}  // namespace fdkeeper
