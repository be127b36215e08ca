#include "cli/sections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/parse.h"

namespace fdkeeper {

namespace {

// The report's echo, gathered in a large buffer and written in large
// blocks: a call to fwrite for every line cost a tenth of the run
// (mined-1000000).
class Echo {
 public:
  explicit Echo(std::FILE* report) : report_(report), buffer_(kBuffer) {}
  ~Echo() { flush(); }
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;

  void line(std::string_view line) {
    if (used_ + line.size() + 1 > buffer_.size()) {
      flush();
      if (line.size() + 1 > buffer_.size()) buffer_.resize(line.size() + 1);
    }
    if (!line.empty())
      std::memcpy(buffer_.data() + used_, line.data(), line.size());
    used_ += line.size();
    buffer_[used_++] = '\n';
  }

  void flush() {
    if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, report_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 18;
  std::FILE* report_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

void mark(Reading& reading, LineKind kind, std::size_t line) {
  LineMarks& marks = reading[kind];
  if (marks.lines.size() < kKeptLines) marks.lines.push_back(line);
  ++marks.count;
}

bool allSpaces(std::string_view line) {
  return !line.empty() && line[0] == ' ' &&
         line.find_first_not_of(' ') == std::string_view::npos;
}

int countArrows(std::string_view line) {
  int count = 0;
  for (auto at = line.find("->"); at != std::string_view::npos;
       at = line.find("->", at + 2)) {
    ++count;
  }
  return count;
}

// What the reader saw of the line just read, whichever section takes it.
void markRead(Reading& reading, const LineReader& input) {
  if (input.cutAtNul) mark(reading, LineKind::kNul, input.lines);
  if (input.failed && reading[LineKind::kCut].count == 0) {
    mark(reading, LineKind::kCut, input.lines);
  }
}

// The source as it is read, and the first line of each name by the number
// of first sight.
struct Taking {
  SourceBuilder builder;
  std::vector<std::size_t> componentLineOf, dependencyLineOf;
  // Where the latest record kept in each section starts.
  std::size_t lastComponent = std::string::npos;
  std::size_t lastDependency = std::string::npos;
};

// Drops the record just closed, records[start ..), when it repeats the one
// kept before it, at previous. Repeats are dropped later anyway, but a line
// over and over would first cost its record and its sort key each time:
// 100 MB of "A->B" took 250 MB before the sort (bigfile-check).
void dropRepeat(Records& records, std::size_t& previous, std::size_t start) {
  const std::size_t size = records.size() - start;
  if (previous != std::string::npos && start - previous == size &&
      std::memcmp(records.data() + previous, records.data() + start, size) ==
          0) {
    records.truncate(start);
  } else {
    previous = start;
  }
}

inline void addName(Taking& taking, int n, Records& records,
                    std::vector<std::size_t>& lineOf, std::size_t line) {
  addNumber(records, n);
  if (static_cast<std::size_t>(n) >= lineOf.size()) {
    lineOf.resize(taking.builder.nameEnds.size(), 0);
  }
  if (lineOf[n] == 0) lineOf[n] = line;
}

void addNames(Taking& taking, std::string_view list, Records& records,
              std::vector<std::size_t>& lineOf, std::size_t line) {
  forEachName(list, [&](std::string_view name) {
    addName(taking, intern(taking.builder, name), records, lineOf, line);
  });
  closeSet(records);
}

void takeComponent(Taking& taking, Reading& reading, const LineReader& input,
                   std::string_view line) {
  Records& records = taking.builder.components;
  const std::size_t start = records.size();
  addNames(taking, line, records, taking.componentLineOf, input.lines);
  dropRepeat(records, taking.lastComponent, start);
  if (allSpaces(line)) mark(reading, LineKind::kSpaces, input.lines);
  // Most often a dependency that lost the empty line before it.
  if (line.find("->") != std::string_view::npos) {
    mark(reading, LineKind::kComponentArrow, input.lines);
  }
}

// A line of the wrong shape gives the empty dependency; the checks on why
// run on those lines alone.
void takeDependency(Taking& taking, Reading& reading, std::string_view line,
                    std::size_t number) {
  Records& records = taking.builder.dependencies;
  const std::size_t start = records.size();
  // The line is one that nextLine gave (see kLineSlack), so that a short
  // name's word is one load.
  const auto take = [&](std::string_view name) {
    const int n = name.size() <= 8 && littleEndian()
                      ? internShort(taking.builder, name, paddedShortWord(name))
                      : intern(taking.builder, name);
    addName(taking, n, records, taking.dependencyLineOf, number);
  };
  if (forEachSideName(line, true, take, [&] { closeSet(records); })) {
    dropRepeat(records, taking.lastDependency, start);
    return;
  }
  closeSet(records);
  closeSet(records);
  dropRepeat(records, taking.lastDependency, start);
  if (line.empty()) return;
  if (allSpaces(line)) {
    mark(reading, LineKind::kDependencySpaces, number);
  } else if (countArrows(line) > 1) {
    mark(reading, LineKind::kSeveralArrows, number);
  } else if (line.find("=>") != std::string_view::npos ||
             line.find("\xE2\x86\x92") != std::string_view::npos ||  // U+2192
             line.find("\xE2\x9F\xB6") != std::string_view::npos) {  // U+27F6
    mark(reading, LineKind::kOtherArrow, number);
  } else {
    mark(reading, LineKind::kNoArrow, number);
  }
}

}  // namespace

Sections readSections(LineReader& input, std::FILE* report) {
  Sections sections;
  Reading& reading = sections.reading;
  Taking taking;
  // Records take a byte or three a name, fewer bytes than the lines: room
  // for them all at once, so that they are not copied as they grow; pages
  // never written are never taken.
  taking.builder.dependencies.reserve(
      std::min<std::size_t>(input.size, std::size_t{1} << 30));
  Echo echo(report);

  // The first line is always a component, even when it is empty.
  std::string_view line = nextLine(input);
  markRead(reading, input);
  if (line.empty() && input.lines == 1) {
    mark(reading, LineKind::kEmptyFirst, 1);
  }
  takeComponent(taking, reading, input, line);
  echo.line(line);
  while (!line.empty()) {
    line = nextLine(input);
    markRead(reading, input);
    if (line.empty()) break;
    takeComponent(taking, reading, input, line);
    echo.line(line);
  }

  // The section ended at an empty line. However many empty lines follow it,
  // they are skipped up to the first line that is not, and one is written.
  while (!input.atEnd && !input.failed) {
    line = nextLine(input);
    markRead(reading, input);
    if (!line.empty()) break;
  }
  echo.line({});

  // The first dependency line is taken whatever it holds; at the end of the
  // input it is the empty line, which gives the empty dependency.
  takeDependency(taking, reading, line, line.empty() ? 0 : input.lines);
  echo.line(line);
  while (!line.empty() && !input.atEnd) {
    line = nextLine(input);
    markRead(reading, input);
    if (line.empty()) break;
    takeDependency(taking, reading, line, input.lines);
    echo.line(line);
  }
  echo.line({});
  echo.flush();
  reading.lines = input.lines;
  reading.endedAtEmptyLine = !input.atEnd && !input.failed;

  std::vector<int> finalNumbers;
  sections.source = finishSource(std::move(taking.builder), &finalNumbers);
  const auto renumbered = [&](const std::vector<std::size_t>& byFirstSight) {
    std::vector<std::size_t> lines(finalNumbers.size(), 0);
    for (std::size_t n = 0; n < byFirstSight.size(); ++n) {
      lines[finalNumbers[n]] = byFirstSight[n];
    }
    return lines;
  };
  reading.componentLineOf = renumbered(taking.componentLineOf);
  reading.dependencyLineOf = renumbered(taking.dependencyLineOf);
  return sections;
}

void countUnread(LineReader& input, Reading& reading) {
  if (!reading.endedAtEmptyLine) return;
  const bool broken = input.broken;
  for (;;) {
    const std::string_view line = nextLine(input);
    if (line.empty() && (input.atEnd || input.failed)) break;
    if (line.empty()) continue;
    if (reading.unreadLines++ == 0) reading.firstUnread = input.lines;
  }
  if (!broken && input.broken) {
    input.broken = false;
    input.failsAfterBlock = false;
    if (input.file != nullptr) std::clearerr(input.file);
  }
}

}  // namespace fdkeeper
