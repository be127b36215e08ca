// Runs the built fdkeeper binary on source files and checks the report bytes,
// standard output and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
const std::string kUsage = "Usage: fdkeeper <sourceFile> <destinationFile>\n";

Outcome runTool(const std::vector<std::string>& args) {
  return testing_support::runProgram(FDKEEPER_BINARY, args);
}

// A fresh, empty folder for one test.
class Run : public testing::Test {
 protected:
  testing_support::ScratchFolder scratch_;
  fs::path dir_ = scratch_.path();
};

TEST_F(Run, Reports) {
  const std::string overLong = "A," + std::string(40000, 'x');
  static const struct {
    const char* name;
    std::string source, report;
  } cases[] = {
      {"typical", "A,B\nB,C\n\nA->B\nB->C\n",
       "A,B\nB,C\n\nA->B\nB->C\n\n" + kPreserving},
      {"lost dependency", "A,B\nA,C\n\nB->C\n",
       "A,B\nA,C\n\nB->C\n\n" + kNotPreserving},
      {"empty lines between sections collapse", "A,B\nB,C\n\n\n\nA->B\nB->C\n",
       "A,B\nB,C\n\nA->B\nB->C\n\n" + kPreserving},
      {"line of spaces is a dependency", "A,B\n\n   \n",
       "A,B\n\n   \n\n" + kPreserving},
      {"empty first line", "\nA,B\nB->C\n",
       "\n\nA,B\nB->C\n\n" + kNotPreserving},
      {"first line of spaces", "  \n\nA->B\n",
       "  \n\nA->B\n\n" + kNotPreserving},
      {"nothing after the dependency section", "A,B\n\nA->B\n\nB->C\nX\n",
       "A,B\n\nA->B\n\n" + kPreserving},
      {"no dependency section", "A,B\nB,C\n", "A,B\nB,C\n\n\n\n" + kPreserving},
      {"no dependency section, final empty line", "A,B\nB,C\n\n",
       "A,B\nB,C\n\n\n\n" + kPreserving},
      {"empty source", "", "\n\n\n\n" + kPreserving},
      {"no final line feed", "A,B\nA,C\n\nB->C",
       "A,B\nA,C\n\nB->C\n\n" + kNotPreserving},
      {"CR LF", "A,B\r\nB,C\r\n\r\nA->B\r\nB->C\r\n",
       "A,B\nB,C\n\nA->B\nB->C\n\n" + kPreserving},
      {"NUL ends a line", std::string("A,B\0junk\nB,C\n\nA->C\0\n", 20),
       "A,B\nB,C\n\nA->C\n\n" + kNotPreserving},
      {"over-long component line", overLong + "\nB,C\n\nA->B\n",
       overLong.substr(0, 31999) + "\n\n\n\n" + kPreserving},
      {"over-long dependency line",
       "A,B\nB,C\n\nA->B\nC->" + overLong + "\nB->C\n",
       "A,B\nB,C\n\nA->B\nC->" + overLong.substr(0, 31996) + "\n\n" +
           kNotPreserving},
      {"second pass", "A,B\nB,C\n\nA->B\nB->C\nC->A\n",
       "A,B\nB,C\n\nA->B\nB->C\nC->A\n\n" + kPreserving},
      {"high bytes", "\xE9,a\n\n\xE9->a\n",
       "\xE9,a\n\n\xE9->a\n\n" + kPreserving},
      {"malformed dependencies", "A,B\n\nA B\nA->B->C\n",
       "A,B\n\nA B\nA->B->C\n\n" + kPreserving},
  };
  for (const auto& c : cases) {
    writeFile(dir_ / "source", c.source);
    const Outcome outcome = runTool({dir_ / "source", dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.name;
    EXPECT_EQ("", outcome.out) << c.name;
    EXPECT_EQ(c.report, readFile(dir_ / "report")) << c.name;
  }
}

TEST_F(Run, CommandLine) {
  const auto cwd = fs::current_path();
  fs::current_path(dir_);
  static const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{}, 2, kUsage},
      {{"a"}, 2, kUsage},
      {{"--explain"}, 2, kUsage},
      // With more than two arguments, all but the last two are options.
      {{"a", "b", "c"}, 2, "Unknown option: a\n" + kUsage},
      {{"--explain", "a", "b", "c"}, 2, "Unknown option: a\n" + kUsage},
      {{"a", "--explain", "b"}, 2, "Unknown option: a\n" + kUsage},
      {{"--help", "a", "b"}, 2, "Unknown option: --help\n" + kUsage},
      {{"--Explain", "a", "b"}, 2, "Unknown option: --Explain\n" + kUsage},
      {{"", "a", "b"}, 2, "Unknown option: \n" + kUsage},
      {{"--lossless", "--explain", "--lossless", "a", "b"},
       2,
       "Repeated option: --lossless\n" + kUsage},
      // The first wrong argument is the one named.
      {{"--bogus", "--explain", "--explain", "a", "b"},
       2,
       "Unknown option: --bogus\n" + kUsage},
      // A value only where the option takes one, in the same argument.
      {{"--closure", "a", "b"}, 2, "Unknown option: --closure\n" + kUsage},
      {{"--cover=A", "a", "b"}, 2, "Unknown option: --cover=A\n" + kUsage},
      {{"--closure=A", "--closure=B", "a", "b"},
       2,
       "Repeated option: --closure=B\n" + kUsage},
      // Two arguments are always two paths.
      {{"--help", "b"}, 1, "Can't open input file: --help\n"},
      {{"--explain", "b"}, 1, "Can't open input file: --explain\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runTool(c.args);
    EXPECT_EQ(c.status, outcome.status) << testing::PrintToString(c.args);
    EXPECT_EQ(c.out, outcome.out) << testing::PrintToString(c.args);
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "a failed call created a file";
  fs::current_path(cwd);

  // Whole, so that a script or a reader lining up the columns can rely on it.
  const std::string help =
      kUsage +
      "       fdkeeper [option...] <sourceFile> <destinationFile>\n"
      "Copies the decomposition and the dependencies of sourceFile\n"
      "into destinationFile and ends it with the verdict: whether\n"
      "the decomposition preserves the dependencies. Options come\n"
      "in any order, each at most once; each prints a block on\n"
      "standard output once the report is written:\n"
      "  --warnings       what in the source may be read otherwise than meant\n"
      "  --closure=NAMES  the closure of the names (a component line), step "
      "by step\n"
      "  --cover          a minimum cover of the dependencies, and the steps "
      "to it\n"
      "  --explain        every dependency, preserved or lost\n"
      "  --lossless       whether the join is lossless, and the chased "
      "tableau\n"
      "  --project        the dependencies that hold on each component and on "
      "the schema\n"
      "  --normal-forms   the keys and normal form of each component and of "
      "the schema\n"
      "  --repair         the components to add to preserve and join "
      "losslessly\n"
      "  --decompose      a 3NF synthesis and a BCNF decomposition of the "
      "schema, each property checked\n";
  for (const char* flag : {"--help", "-h"}) {
    const Outcome outcome = runTool({flag});
    EXPECT_EQ(0, outcome.status) << flag;
    EXPECT_EQ(help, outcome.out) << flag;
  }
  const Outcome version = runTool({"--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(0u, version.out.rfind("fdkeeper ", 0)) << version.out;
}

TEST_F(Run, UnreadableSourceLeavesDestinationAlone) {
  const fs::path report = dir_ / "report";
  writeFile(report, "keep");
  for (const fs::path& source : {dir_ / "missing", dir_}) {
    const Outcome outcome = runTool({source, report});
    EXPECT_EQ(1, outcome.status) << source;
    EXPECT_EQ("Can't open input file: " + source.string() + "\n", outcome.out);
    EXPECT_EQ("keep", readFile(report)) << source;
    const Outcome fresh = runTool({source, dir_ / "fresh"});
    EXPECT_EQ(1, fresh.status) << source;
    EXPECT_FALSE(fs::exists(dir_ / "fresh")) << source;
  }
}

TEST_F(Run, UnwritableDestination) {
  writeFile(dir_ / "source", "A,B\n\nA->B\n");
  fs::create_directory(dir_ / "folder");
  static const struct {
    std::string destination, message;
  } cases[] = {
      {"folder", "Can't open output file: "},
      {"missing/report", "Can't open output file: "},
  };
  for (const auto& c : cases) {
    const std::string destination = (dir_ / c.destination).string();
    const Outcome outcome = runTool({dir_ / "source", destination});
    EXPECT_EQ(1, outcome.status) << destination;
    EXPECT_EQ(c.message + destination + "\n", outcome.out);
  }
  const Outcome full = runTool({dir_ / "source", "/dev/full"});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("Can't write output file: /dev/full\n", full.out);
}

TEST_F(Run, SameFileIsRefused) {
  const std::string source = "A,B\n\nA->B\n";
  const fs::path path = dir_ / "source";
  writeFile(path, source);
  fs::create_symlink(path, dir_ / "symlink");
  fs::create_hard_link(path, dir_ / "hardlink");
  for (const fs::path& destination :
       {path, dir_ / "." / "source", dir_ / "symlink", dir_ / "hardlink"}) {
    const Outcome outcome = runTool({path, destination});
    EXPECT_EQ(1, outcome.status) << destination;
    EXPECT_EQ("Source and destination are the same file: " +
                  destination.string() + "\n",
              outcome.out);
    EXPECT_EQ(source, readFile(path)) << destination;
  }
}

// The blocks come after the report is closed, in a fixed order whatever the
// order of the options, one empty line between two; the report and the
// status stay those of the plain run.
TEST_F(Run, OptionsPrintTheirBlocks) {
  const fs::path source = fs::path(EXAMPLES) / "street_city_zip.txt";
  const std::string explanation =
      "{City, Street} -> {Zip} lost: reach {City, Street}; missing {Zip}\n"
      "{Zip} -> {City} preserved\n"
      "2 dependencies, 1 lost\n";
  const std::string tableau =
      "lossless join\n"
      "columns {City, Street, Zip}\n"
      "{City, Zip}: a b1 a\n"
      "{Street, Zip}: a a a\n"
      "row 2 {Street, Zip} is all a\n";
  const std::string repair = "add {City, Street, Zip}\n1 component added\n";
  const std::string forms =
      "{City, Zip}: BCNF\n  keys {Zip}\n"
      "{Street, Zip}: BCNF\n  keys {Street, Zip}\n"
      "schema {City, Street, Zip}: 3NF\n  keys {City, Street}, {Street, Zip}\n"
      "  not BCNF: {Zip} -> {City}; {Zip} is no superkey: its closure misses "
      "{Street}\n"
      "decomposition: BCNF\n";
  // The classic: every BCNF split loses {City, Street} -> {Zip}.
  const std::string decompose =
      "designs for the schema (3 names; the components play no part) under "
      "the minimum cover (2 dependencies)\n"
      "3NF synthesis (Bernstein): a relation per class of left sides with "
      "one closure\n"
      "  {City, Street, Zip} from {City, Street} -> {Zip}\n"
      "  {City, Zip} from {Zip} -> {City}; dropped, within "
      "{City, Street, Zip}\n"
      "  {City, Street, Zip} holds a key, so none is added\n"
      "  3NF: every relation; BCNF: none\n"
      "  lossless join\n"
      "  preserves every dependency\n"
      "BCNF by splitting: R on X -> Y (X no superkey of R) into X+ within R, "
      "and R less what X+ adds to X\n"
      "  preferred: a split that keeps each dependency of the minimum cover "
      "within R inside one part, then X a left side as given, then the "
      "first in set order\n"
      "  split {City, Street, Zip} on {Zip} -> {City}: {City, Zip} and "
      "{Street, Zip}\n"
      "  {City, Zip}: keys {Zip}\n"
      "  {Street, Zip}: keys {Street, Zip}\n"
      "  BCNF: every relation\n"
      "  lossless join\n"
      "  lost: {City, Street} -> {Zip}\n"
      "a lossless BCNF design that preserves every dependency (decided up "
      "to 10 names): none\n";
  const Outcome plain = runTool({source, dir_ / "plain"});
  EXPECT_EQ(0, plain.status);
  static const struct {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--explain"}, explanation},
      {{"--lossless"}, tableau},
      {{"--explain", "--lossless"}, explanation + "\n" + tableau},
      {{"--lossless", "--explain"}, explanation + "\n" + tableau},
      {{"--repair"}, repair},
      {{"--repair", "--explain"}, explanation + "\n" + repair},
      {{"--repair", "--lossless", "--explain"},
       explanation + "\n" + tableau + "\n" + repair},
      {{"--repair", "--warnings"}, "no warnings\n\n" + repair},
      {{"--repair", "--normal-forms", "--lossless"},
       tableau + "\n" + forms + "\n" + repair},
      {{"--decompose", "--repair"}, repair + "\n" + decompose},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(source);
    args.push_back(dir_ / "report");
    const Outcome outcome = runTool(args);
    EXPECT_EQ(0, outcome.status) << testing::PrintToString(c.options);
    EXPECT_EQ(c.out, outcome.out) << testing::PrintToString(c.options);
    EXPECT_EQ(readFile(dir_ / "plain"), readFile(dir_ / "report"));
  }

  // A failed run prints its message and no block.
  const Outcome failed =
      runTool({"--repair", "--lossless", "--explain", source, "/dev/full"});
  EXPECT_EQ(1, failed.status);
  EXPECT_EQ("Can't write output file: /dev/full\n", failed.out);
}

// Each thing that a source may hold unmeant gets its line, the count comes
// last, and the report is the plain run's.
TEST_F(Run, Warnings) {
  const std::string noDependencies =
      "source: no dependencies: they come after the components and an empty "
      "line, one a line, as A,B->C\n";
  const std::string emptyDependency =
      ": read as the empty dependency, which says nothing\n";
  // n dependency lines without an arrow, lines 3 to n + 2: the first 50
  // are listed, and a line of the source says what is not.
  const auto noArrows = [](int n) {
    std::string source = "A,B\n\n";
    for (int i = 0; i < n; ++i) source += "A\n";
    return source;
  };
  const auto noArrowsOut = [&](const std::string& notListed) {
    std::string out = noDependencies + "source: " + notListed + "\n";
    for (int line = 3; line <= 52; ++line) {
      out += "line " + std::to_string(line) + ": no \"->\"" + emptyDependency;
    }
    return out + "52 warnings\n";
  };
  static const struct {
    const char* name;
    std::string source, out;
  } cases[] = {
      {"none", "A,B\nB,C\n\nA->B\nB->C\n", "no warnings\n"},
      {"one line past those listed", noArrows(51),
       noArrowsOut("1 more line like line 52 is not listed")},
      {"two lines past those listed", noArrows(52),
       noArrowsOut("2 more lines like line 52 are not listed")},
      {"an empty source", "",
       "source: empty: no components and no dependencies\n1 warning\n"},
      {"a line of spaces between the sections", "A,B\n   \nA->B\n",
       noDependencies +
           "line 2: a line of spaces is not empty: read as a component of the "
           "empty name \"\", and the components go on\n"
           "line 3: \"->\" in a component line: read as part of a name; is "
           "the empty line before the dependencies missing?\n"
           "3 warnings\n"},
      {"a missing empty line", "A,B\nB,C\nA->B\nB->C\n",
       noDependencies +
           "line 3: \"->\" in 2 component lines, the first here: read as part "
           "of a name; is the empty line before the dependencies missing?\n"
           "2 warnings\n"},
      {"a leading empty line", "\nA,B\n\nA->B\n",
       "source: no components: the first lines name them, one a line\n" +
           noDependencies +
           "line 1: empty: the first line is the whole component section, so "
           "the lines after it are read as dependencies\n"
           "line 2: no \"->\"" +
           emptyDependency +
           "line 4: 1 line after the empty line that ends the dependencies is "
           "not read\n"
           "5 warnings\n"},
      {"arrows",
       "A,B\n\nA->B\nB-C\nA->B->C\nA=>B\nA\xE2\x86\x92"
       "B\n   \n",
       "line 4: no \"->\"" + emptyDependency + "line 5: more than one \"->\"" +
           emptyDependency +
           "line 6: \"=>\" or a Unicode arrow instead of \"->\"" +
           emptyDependency +
           "line 7: \"=>\" or a Unicode arrow instead of "
           "\"->\"" +
           emptyDependency +
           "line 8: a line of spaces is not empty: read as the empty "
           "dependency, and the dependencies go on\n5 warnings\n"},
      {"a second empty line drops what follows", "A,B\n\nA->B\n\n\nB->C\nX\n",
       "line 6: 2 lines after the empty line that ends the dependencies are "
       "not read\n1 warning\n"},
      {"a NUL byte", std::string("A,B\0C\n\nA->B\n", 12),
       "line 1: a NUL byte ends the line there: the rest of it is not read\n"
       "1 warning\n"},
      {"a cut line", "A," + std::string(32000, 'B') + "\n\nA->B\n",
       noDependencies +
           "line 1: longer than 31999 bytes: cut there, and no line after it "
           "is read\n2 warnings\n"},
      {"names alike",
       "zip,City\nB\t,\xA0"
       "C\n\nCity->Zip\nB->C\n",
       "line 4: {Zip} differs from {zip} (line 1) only in letter case\n"
       "line 4: {Zip} is in no component (this can be meant)\n"
       "line 5: {B} differs from {B\t} (line 2) only in a tab at its end\n"
       "line 5: {C} differs from {\xA0"
       "C} (line 2) only in a no-break space "
       "at its start\n"
       "line 5: {B} is in no component (this can be meant)\n"
       "line 5: {C} is in no component (this can be meant)\n"
       "6 warnings\n"},
      {"a blank byte alone", "A\t,B\n\nB->A\t\n",
       "line 1: {A\t} has a tab at its end, which belongs to the name\n"
       "1 warning\n"},
      {"UTF-8 bytes", "V\xC3\xA1ros,Zip\n\nZip->V\xC3\xA1ros\n",
       "line 1: {V\xC3\xA1ros} holds bytes that look like UTF-8 text; the "
       "source is read as ISO 8859-2, one byte a letter\n1 warning\n"},
      {"single-letter notation", "ABC,CD\n\nAB->C\n",
       "source: every name is capital letters, and {C} also stands inside "
       "{ABC}: if {ABC} means single-letter names, write them with commas, "
       "as A,B,C\n"
       "line 3: {AB} is in no component (this can be meant)\n"
       "line 3: {C} is in no component (this can be meant)\n3 warnings\n"},
  };
  for (const auto& c : cases) {
    const fs::path source = dir_ / "source";
    writeFile(source, c.source);
    const Outcome plain = runTool({source, dir_ / "plain"});
    const Outcome outcome = runTool({"--warnings", source, dir_ / "report"});
    EXPECT_EQ(plain.status, outcome.status) << c.name;
    EXPECT_EQ(c.out, outcome.out) << c.name;
    EXPECT_EQ(readFile(dir_ / "plain"), readFile(dir_ / "report")) << c.name;
  }
}

// Each example has one empty line between its sections and ends with a line
// feed, so its report is the file itself, an empty line and the verdict. The
// whole report is compared: the negative verdict ends with the
// positive one.
TEST_F(Run, Examples) {
  static const struct {
    const char* file;
    const std::string& verdict;
  } cases[] = {
      {"typical.txt", kPreserving},
      {"cycle.txt", kPreserving},
      {"street_city_zip.txt", kNotPreserving},
      {"lossless_not_preserving.txt", kNotPreserving},
      {"teach.txt", kNotPreserving},
      {"ring.txt", kPreserving},
      {"cust_banker_branch.txt", kPreserving},
      {"emp_proj_lossy.txt", kNotPreserving},
      {"enrolment.txt", kPreserving},
      {"courses.txt", kPreserving},
      {"three_nf_not_bcnf.txt", kPreserving},
      {"emp_proj_2nf.txt", kPreserving},
      {"chain_to_split.txt", kPreserving},
      {"through_outside.txt", kNotPreserving},
      {"minimal_cover.txt", kPreserving},
      {"minimum_cover.txt", kPreserving},
  };
  for (const auto& c : cases) {
    const fs::path source = fs::path(EXAMPLES) / c.file;
    const Outcome outcome = runTool({source, dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.file;
    EXPECT_EQ("", outcome.out) << c.file;
    EXPECT_EQ(readFile(source) + "\n" + c.verdict, readFile(dir_ / "report"))
        << c.file;
  }
  // Every example is in the table above.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(EXAMPLES)) {
    files += entry.path().extension() == ".txt";
  }
  EXPECT_EQ(std::size(cases), files);
}

// The textbook examples of the normal forms, each with the book's answer:
// Ullman and Widom's Courses (key HS, 2NF, not 3NF through C -> T), a
// relation in 3NF but not BCNF, Elmasri and Navathe's EMP_PROJ (not 2NF
// through Ssn -> Ename), and a component whose violation follows only
// through a name outside it.
TEST_F(Run, NormalFormsOfTheExamples) {
  static const struct {
    const char* file;
    const char* block;
  } cases[] = {
      {"courses.txt",
       "{C, G, H, R, S, T}: 2NF\n  keys {H, S}\n"
       "  not 3NF: {C} -> {T}; {C} is no superkey: its closure misses {H}, "
       "and {T} is in no key\n"
       "schema {C, G, H, R, S, T}: 2NF\n  keys {H, S}\n"
       "  not 3NF: {C} -> {T}; {C} is no superkey: its closure misses {H}, "
       "and {T} is in no key\n"
       "decomposition: 2NF\n"},
      {"three_nf_not_bcnf.txt",
       "{A, B, C}: 3NF\n  keys {A, B}, {A, C}\n"
       "  not BCNF: {C} -> {B}; {C} is no superkey: its closure misses {A}\n"
       "{C, D}: BCNF\n  keys {C}\n"
       "schema {A, B, C, D}: 1NF\n  keys {A, B}, {A, C}\n"
       "  not 2NF: {C} -> {D}; {C} is a proper part of the key {A, C}, and "
       "{D} is in no key\n"
       "decomposition: 3NF\n"},
      {"emp_proj_2nf.txt",
       "{Ename, Hours, Plocation, Pname, Pnumber, Ssn}: 1NF\n"
       "  keys {Pnumber, Ssn}\n"
       "  not 2NF: {Ssn} -> {Ename}; {Ssn} is a proper part of the key "
       "{Pnumber, Ssn}, and {Ename} is in no key\n"
       "schema {Ename, Hours, Plocation, Pname, Pnumber, Ssn}: 1NF\n"
       "  keys {Pnumber, Ssn}\n"
       "  not 2NF: {Ssn} -> {Ename}; {Ssn} is a proper part of the key "
       "{Pnumber, Ssn}, and {Ename} is in no key\n"
       "decomposition: 1NF\n"},
      {"through_outside.txt",
       "{A, B}: BCNF\n  keys {A}\n"
       "{A, C, D, E}: 1NF\n  keys {A, D, E}\n"
       "  not 2NF: {A} -> {C}; {A} is a proper part of the key {A, D, E}, "
       "and {C} is in no key\n"
       "schema {A, B, C, D, E}: 1NF\n  keys {A, D, E}\n"
       "  not 2NF: {A} -> {B}; {A} is a proper part of the key {A, D, E}, "
       "and {B} is in no key\n"
       "decomposition: 1NF\n"},
  };
  for (const auto& c : cases) {
    const fs::path source = fs::path(EXAMPLES) / c.file;
    const Outcome outcome =
        runTool({"--normal-forms", source, dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.file;
    EXPECT_EQ(c.block, outcome.out) << c.file;
  }
}

// The blocks of --closure, --cover and --project whole, for one textbook
// source: the closure with the dependency that added each name, names not
// in the source, the minimum cover with its steps, and the projections.
TEST_F(Run, ClosureCoverAndProjections) {
  const std::string source =
      "A,B,C\nC,D,E\n\nA,B->C\nC->D\nD->E\nA->A,D\nA,B->E\n";
  const std::string cover =
      "minimum cover: the fewest dependencies of any equivalent set, no name "
      "on either side that can go; not the fewest names, which is NP-hard to "
      "find\n"
      "{A} -> {D}\n{A, B} -> {C}\n{C} -> {D}\n{D} -> {E}\n"
      "4 dependencies, from 5\n"
      "steps, right sides split by name and joined by left side:\n"
      "  {A} -> {A, D}: drop {A} from the right, as it is on the left\n"
      "  {A, B} -> {E}: drop it, as it follows from the cover's "
      "dependencies of {A}, then of {D}\n";
  static const struct {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--project", "--closure=A,B", "--cover"},
       "{A, B}+ = {A, B, C, D, E}\n"
       "  {A} -> {A, D} adds {D}\n"
       "  {A, B} -> {C} adds {C}\n"
       "  {A, B} -> {E} adds {E}\n"
       "\n" +
           cover +
           "\n"
           "{A, B, C}: 1 dependency\n  {A, B} -> {C}\n"
           "{C, D, E}: 2 dependencies\n  {C} -> {D}\n  {D} -> {E}\n"
           "schema {A, B, C, D, E}: 4 dependencies\n"
           "  {A} -> {D}\n  {A, B} -> {C}\n  {C} -> {D}\n  {D} -> {E}\n"},
      {{"--closure=E,Z"},
       "{E, Z}+ = {E, Z}\n  no dependency applies\n"
       "note: {Z} is not in the source, so it adds only itself\n"},
      {{"--closure=Z,C,Y"},
       "{C, Y, Z}+ = {C, D, E, Y, Z}\n"
       "  {C} -> {D} adds {D}\n  {D} -> {E} adds {E}\n"
       "note: {Y, Z} are not in the source, so each adds only itself\n"},
  };
  writeFile(dir_ / "source", source);
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(dir_ / "source");
    args.push_back(dir_ / "report");
    const Outcome outcome = runTool(args);
    EXPECT_EQ(0, outcome.status) << c.options[0];
    EXPECT_EQ(c.out, outcome.out) << c.options[0];
  }
}

// The covers of the textbook examples, each the book's answer: Elmasri and
// Navathe's B -> A, D -> A, A,B -> D, whose minimal cover is B -> D, D -> A;
// and Maier's C,E -> D, D,E -> A, D -> C, a minimal cover of three whose
// minimum cover has two, as D,E and C,E have one closure and D,E reaches
// C,E through D -> C.
TEST_F(Run, CoverOfTheExamples) {
  const std::string heading =
      "minimum cover: the fewest dependencies of any equivalent set, no name "
      "on either side that can go; not the fewest names, which is NP-hard to "
      "find\n";
  static const struct {
    const char* file;
    std::string block;
  } cases[] = {
      {"minimal_cover.txt",
       heading + "{B} -> {D}\n{D} -> {A}\n2 dependencies, from 3\n"
                 "steps, right sides split by name and joined by left side:\n"
                 "  {A, B} -> {D}: drop {A} from the left, as {B}+ holds {D}\n"
                 "  {B} -> {A}: drop it, as it follows from the cover's "
                 "dependencies of {B}, then of {D}\n"},
      {"minimum_cover.txt",
       heading +
           "{C, E} -> {A, D}\n{D} -> {C}\n2 dependencies, from 3\n"
           "steps, right sides split by name and joined by left side:\n"
           "  {D, E} -> {A}: merge into {C, E} -> {D}, giving {C, E} -> "
           "{A, D}, as {D, E}+ = {C, E}+ and {D, E} reaches {C, E} without "
           "the dependencies whose left side has that closure\n"},
  };
  for (const auto& c : cases) {
    const fs::path source = fs::path(EXAMPLES) / c.file;
    const Outcome outcome = runTool({"--cover", source, dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.file;
    EXPECT_EQ(c.block, outcome.out) << c.file;
  }
}

// The textbooks' decompositions: each example's splits and final relations
// as the book gives them.
TEST_F(Run, DecomposeAsTheBooksDo) {
  const std::string exists =
      "a lossless BCNF design that preserves every dependency (decided up to "
      "10 names): ";
  const std::string teachSplit =
      "  split {Course, Instructor, Student} on {Instructor} -> {Course}: "
      "{Course, Instructor} and {Instructor, Student}";
  const struct {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      // Elmasri and Navathe's TEACH: BCNF only by giving up
      // {Student, Course} -> Instructor, and no BCNF design keeps it.
      {"teach.txt",
       {teachSplit, "  {Course, Instructor}: keys {Instructor}",
        "  {Instructor, Student}: keys {Instructor, Student}",
        "  lost: {Course, Student} -> {Instructor}", exists + "none"}},
      // The chain A,B -> C -> D -> E: the synthesis and the splitting agree
      // on {A, B, C}, {C, D} and {D, E}, and both keep every dependency.
      {"chain_to_split.txt",
       {"  split {A, B, C, D, E} on {C} -> {D}: {C, D, E} and {A, B, C}",
        "  split {C, D, E} on {D} -> {E}: {D, E} and {C, D}",
        "  {A, B, C} holds a key, so none is added",
        exists + "the split design"}},
  };
  for (const auto& c : cases) {
    const fs::path source = fs::path(EXAMPLES) / c.file;
    const Outcome outcome = runTool({"--decompose", source, dir_ / "report"});
    EXPECT_EQ(0, outcome.status) << c.file;
    for (const std::string& line : c.lines) {
      EXPECT_NE(std::string::npos, outcome.out.find(line + "\n"))
          << c.file << ": " << line << "\n"
          << outcome.out;
    }
  }
}

}  // namespace
}  // namespace fdkeeper
