// Runs the built fdkeeper binary where things go wrong: destinations that
// cannot be written, sources that cannot be read or hold arbitrary bytes, very
// long lines, permissions that only an unprivileged user meets. Every failure
// must give its message and a non-zero status, no run may change its source,
// and no run may end by a signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace fdkeeper {
namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;
using testing_support::readFile;
using testing_support::writeFile;

const std::string& kPreserving = testing_support::kPreservingLine;
const std::string& kNotPreserving = testing_support::kNotPreservingLine;

// Runs the binary as the unprivileged user nobody, for whom permission bits
// count; root, which runs the tests here, passes every one of them.
const char kAsNobody[] =
    "setpriv --reuid=nobody --regid=nogroup --clear-groups -- ";

// The copy of the binary that the user nobody runs, in the test's folder: the
// build may lie where nobody cannot reach (such as under a home folder closed
// to other users).
fs::path nobodysBinary(const fs::path& dir) { return dir / "bin" / "fdkeeper"; }

Outcome runTool(const std::vector<std::string>& args) {
  return testing_support::runProgram(FDKEEPER_BINARY, args);
}

// Seeded bytes of every value, with line ends, CRs and NULs among them.
std::string randomBytes(std::uint32_t seed, std::size_t size) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    const std::uint32_t draw = engine() % 64;
    byte = draw == 0 ? '\n' : draw == 1 ? '\r' : static_cast<char>(engine());
  }
  return bytes;
}

// The lines a source can yield: split at LF, the CR of CR LF dropped, cut to
// the longest line, cut at the first NUL.
std::vector<std::string> sourceLines(const std::string& source) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    const bool lf = end != std::string::npos;
    if (!lf) end = source.size();
    std::string line = source.substr(start, end - start);
    if (lf && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Checks a report made from source: one verdict line at its end, and every
// line before it either a separator or a line of the source.
void expectReportOf(const std::string& source, const std::string& report,
                    const std::string& name) {
  const bool preserving = report.size() >= kPreserving.size() &&
                          report.compare(report.size() - kPreserving.size(),
                                         kPreserving.size(), kPreserving) == 0;
  ASSERT_TRUE(preserving) << name << ": the report lacks its verdict line";
  std::string echo = report.substr(0, report.size() - kPreserving.size());
  if (echo.size() >= 4 && echo.compare(echo.size() - 4, 4, "nem ") == 0) {
    echo.resize(echo.size() - 4);
  }
  ASSERT_FALSE(echo.empty()) << name;
  ASSERT_EQ('\n', echo.back()) << name;
  std::vector<std::string> lines = sourceLines(source);
  const std::set<std::string> known(lines.begin(), lines.end());
  std::size_t start = 0;
  for (std::size_t end; (end = echo.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = echo.substr(start, end - start);
    EXPECT_TRUE(line.empty() || known.count(line) > 0)
        << name << ": echoed line " << start << " is not a line of the source";
    EXPECT_EQ(std::string::npos, line.find('\0')) << name;
  }
}

class Fault : public testing::Test {
 protected:
  void SetUp() override {
    // Open to the unprivileged user, who reads sources and writes reports.
    fs::permissions(dir_, fs::perms::all);
  }
  testing_support::ScratchFolder scratch_;
  fs::path dir_ = scratch_.path();
};

// Sources whose reading is hard work or holds surprises; the report must still
// be exact where it can be stated, and well formed where it cannot.
TEST_F(Fault, HardSources) {
  const std::string tenMegabytes(std::size_t{10} << 20, 'x');
  const std::string cut = tenMegabytes.substr(0, kMaxLine);
  const std::string binary = randomBytes(2024, 1 << 20);
  const struct {
    const char* name;
    std::string source;
    std::string report;  // empty: only the report's shape is checked
  } cases[] = {
      {"a 10 MB component line", "A,B\n" + tenMegabytes + "\nB,C\n\nA->B\n",
       "A,B\n" + cut + "\n\n\n\n" + kPreserving},
      {"a 10 MB source of one line without a line feed", tenMegabytes,
       cut + "\n\n\n\n" + kPreserving},
      {"a 10 MB dependency line with CR LF",
       "A,B\r\nB,C\r\n\r\nB->C\r\nC->" + tenMegabytes + "\r\nA->C\r\n",
       "A,B\nB,C\n\nB->C\nC->" + cut.substr(3) + "\n\n" + kNotPreserving},
      // Cut at its first NUL the line is empty, yet reading stops after it,
      // so no dependency section follows.
      {"a 10 MB line of NULs",
       "A,B\n" + std::string(10 << 20, '\0') + "\n\nA->C\n",
       "A,B\n\n\n\n" + kPreserving},
      {"1 MB of random bytes", binary, ""},
      {"random bytes after a typical start", "A,B\nB,C\n\nA->B\n" + binary, ""},
  };
  for (const auto& c : cases) {
    const fs::path source = dir_ / "source";
    writeFile(source, c.source);
    const Outcome outcome = runTool({source, dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.name;
    EXPECT_EQ("", outcome.out) << c.name;
    const std::string report = readFile(dir_ / "report");
    if (c.report.empty()) {
      expectReportOf(c.source, report, c.name);
    } else {
      EXPECT_TRUE(c.report == report) << c.name << ": " << report.size()
                                      << " bytes, want " << c.report.size();
    }
    EXPECT_TRUE(c.source == readFile(source)) << c.name << ": source changed";
  }
}

// Random sources of many seeds, small enough that each holds several sections'
// worth of lines: no crash, a well-formed report, the source untouched.
TEST_F(Fault, RandomSources) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::string source = randomBytes(seed, 64 + seed * 37);
    // Line ends are common, so that many sources reach their second section.
    for (std::size_t i = seed % 7; i < source.size(); i += 5 + seed % 11) {
      source[i] = '\n';
    }
    const fs::path path = dir_ / "source";
    writeFile(path, source);
    const Outcome outcome = runTool({path, dir_ / "report"});
    const std::string name = "seed " + std::to_string(seed);
    EXPECT_EQ(0, outcome.status) << name;
    EXPECT_EQ("", outcome.out) << name;
    expectReportOf(source, readFile(dir_ / "report"), name);
    EXPECT_TRUE(source == readFile(path)) << name << ": source changed";
  }
}

// Failures of the files themselves: each gives its message with the path and
// status 1, changes no source, and leaves no report where none is due.
struct FileFailure {
  const char* name;
  std::string source;       // written to dir/source
  const char* sourceArg;    // the source argument, relative to dir
  const char* destination;  // relative to dir, or an absolute path
  std::function<void(const fs::path&)> prepare;
  const char* message;
  bool reportMayExist;  // the destination existed before, or is a device
};

void expectFailure(const fs::path& dir, const FileFailure& c, bool asNobody) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() == "bin") continue;
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(entry.path());
  }
  const fs::path source = dir / "source";
  writeFile(source, c.source);
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write |
                              fs::perms::group_read | fs::perms::others_read);
  if (c.prepare) c.prepare(dir);
  const std::string sourceArg = (dir / c.sourceArg).string();
  const std::string destination = (dir / c.destination).string();
  const bool regular = fs::is_regular_file(destination);
  const std::string before = regular ? readFile(destination) : "";

  const Outcome outcome =
      asNobody ? testing_support::runProgram(
                     nobodysBinary(dir), {sourceArg, destination}, kAsNobody)
               : runTool({sourceArg, destination});
  EXPECT_EQ(1, outcome.status) << c.name;
  // A message about the source names the source, any other the destination.
  const bool aboutSource =
      std::string(c.message).find("input") != std::string::npos;
  EXPECT_EQ(c.message + (aboutSource ? sourceArg : destination) + "\n",
            outcome.out)
      << c.name;
  fs::permissions(source, fs::perms::owner_read, fs::perm_options::add);
  EXPECT_TRUE(c.source == readFile(source)) << c.name << ": source changed";
  if (!c.reportMayExist) {
    EXPECT_FALSE(fs::exists(destination)) << c.name << ": report created";
  } else if (regular) {
    EXPECT_EQ(before, readFile(destination)) << c.name << ": report changed";
  }
}

const std::string kTypical = "A,B\nB,C\n\nA->B\nB->C\n";

TEST_F(Fault, FileFailures) {
  const FileFailure cases[] = {
      // The stream buffer fills and is written while the echo goes on.
      {"a report larger than the stream buffer on a full device",
       kTypical + std::string(1 << 20, 'x') + "\n", "source", "/dev/full",
       nullptr, "Can't write output file: ", true},
      // Reading the first page of a process's memory fails with EIO.
      {"a source that opens but cannot be read", "", "/proc/self/mem", "report",
       nullptr, "Can't open input file: ", false},
  };
  for (const FileFailure& c : cases) expectFailure(dir_, c, false);
}

// A source that opens and reads well, then fails part-way: the lines read
// before the failure are echoed as they would be were the file to end there,
// no verdict follows them, and the run ends as for an unreadable source. A
// failure past the end of the sections is never met, since nothing after them
// is read.
TEST_F(Fault, ReadFailsPartWay) {
  // Failures inside the reader's first block of 256 KB: the bytes before
  // them still count, the bytes after them never do.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::string dependencies;
  std::string components;
  for (int i = 0; dependencies.size() < 4 * kBlock; ++i) {
    dependencies += "A" + std::to_string(i) + "->B\n";
    components += "A" + std::to_string(i) + ",B\n";
  }
  const std::string dependenciesAfter = "A,B\nB,C\n\n" + dependencies;
  const std::string componentsAfter = components + "\nA0->B\n";
  const struct {
    const char* name;
    std::string source;
    std::size_t readable;  // bytes read before every read fails
    bool fails;
  } cases[] = {
      {"the second block, among dependencies", dependenciesAfter, kBlock, true},
      {"inside the second block, among dependencies", dependenciesAfter,
       kBlock + 1000, true},
      {"the fourth block, among components", componentsAfter, 3 * kBlock + 7,
       true},
      {"past the end of the sections", "A,B\n\nA->B\n\n" + dependencies, kBlock,
       false},
  };
  for (const auto& c : cases) {
    const fs::path source = dir_ / "source";
    writeFile(source, c.source);
    const std::string fault =
        "READ_FAULT_PATH=" + testing_support::quote(source) +
        " READ_FAULT_AFTER=" + std::to_string(c.readable) + " ";
    const Outcome outcome = testing_support::runProgram(
        READ_FAULT_BINARY, {source, dir_ / "report"}, fault);
    const std::string report = readFile(dir_ / "report");

    // The report of the whole source, or of the part read before the failure.
    writeFile(dir_ / "cut",
              c.source.substr(0, c.fails ? c.readable : c.source.size()));
    ASSERT_EQ(0, runTool({dir_ / "cut", dir_ / "whole"}).status) << c.name;
    std::string want = readFile(dir_ / "whole");
    if (c.fails) {
      // Without its verdict, the last line.
      ASSERT_GE(want.size(), 2U) << c.name;
      want.resize(want.rfind('\n', want.size() - 2) + 1);
      EXPECT_EQ(1, outcome.status) << c.name;
      EXPECT_EQ("Can't open input file: " + source.string() + "\n", outcome.out)
          << c.name;
    } else {
      EXPECT_EQ(0, outcome.status) << c.name;
      EXPECT_EQ("", outcome.out) << c.name;
    }
    EXPECT_TRUE(want == report)
        << c.name << ": " << report.size() << " bytes, want " << want.size();
  }
}

// Root passes every permission check, so these run as the user nobody.
TEST_F(Fault, PermissionFailures) {
  const bool root = geteuid() == 0;
  if (root) {
    const fs::path copy = nobodysBinary(dir_);
    const auto readAndRun = fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec;
    fs::create_directories(copy.parent_path());
    fs::permissions(copy.parent_path(), readAndRun);
    fs::copy_file(FDKEEPER_BINARY, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, readAndRun);
    ASSERT_EQ(
        0, testing_support::runProgram(copy, {"--version"}, kAsNobody).status)
        << "the user nobody cannot run " << copy << ": these tests need "
        << "setpriv (Debian package util-linux), the user nobody and the "
        << "group nogroup";
  }
  const auto readOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto traverse =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const FileFailure cases[] = {
      {"a read-only folder", kTypical, "source", "locked/report",
       [=](const fs::path& dir) {
         fs::create_directory(dir / "locked");
         fs::permissions(dir / "locked", readOnly | traverse);
       },
       "Can't open output file: ", false},
      {"a destination file without write permission", kTypical, "source",
       "report",
       [=](const fs::path& dir) {
         writeFile(dir / "report", "keep");
         fs::permissions(dir / "report", readOnly);
       },
       "Can't open output file: ", true},
      {"a source without read permission", kTypical, "source", "report",
       [](const fs::path& dir) {
         fs::permissions(dir / "source", fs::perms::owner_write);
       },
       "Can't open input file: ", false},
  };
  for (const FileFailure& c : cases) expectFailure(dir_, c, root);
}

}  // namespace
}  // namespace fdkeeper
