// Fuzzes a whole run of the tool on arbitrary source bytes. The report must be
// the echo that the model of the section walk gives, every echoed line a line
// of the source, then exactly one verdict line; nothing throws; and the
// verdict agrees with the literal model and, on small inputs, with the oracle
// that decides from the definition; the numbered source the run reads stands
// for the sets that the parsers give. The same source run with every option
// gives the same report and their blocks in order; on small inputs the join's
// verdict agrees with the literal chase, and the repaired decomposition
// preserves and joins losslessly by the oracle and the literal chase. The
// closure, the cover and the projections print their blocks in order, the
// closure agrees with the literal one, and the minimum cover implies exactly
// what the dependencies do, with no left side twice.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/line_reader.h"
#include "cli/parse.h"
#include "cli/run.h"
#include "cli/sections.h"
#include "cli/verdict.h"
#include "depend/format.h"
#include "depend/lossless.h"
#include "depend/minimum_cover.h"
#include "depend/preserve.h"
#include "depend/repair.h"
#include "depend/source.h"
#include "fuzz/source_model.h"
#include "tests/reference/literal.h"
#include "tests/reference/literal_chase.h"
#include "tests/reference/oracle.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// One folder for the whole fuzzing process, removed when it exits: it holds
// two small files that every input overwrites.
// The name is a plain array: a string would be destroyed before the exit
// handler that needs it runs.
std::string folder() {
  static char name[] = "/tmp/fdkeeper_fuzz_run_XXXXXX";
  static const bool made = [] {
    if (mkdtemp(name) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(name); });
    return true;
  }();
  return made ? name : "";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t countNames(const fdkeeper::Decomposition& decomposition,
                       const fdkeeper::DependencySet& dependencies) {
  fdkeeper::AttributeSet names;
  for (const auto& component : decomposition) {
    names.insert(component.begin(), component.end());
  }
  for (const auto& [left, right] : dependencies) {
    names.insert(left.begin(), left.end());
    names.insert(right.begin(), right.end());
  }
  return names.size();
}

// Runs the source again with every option: the same report, then the three
// blocks in their fixed order, each agreeing with depend/ and, when the input
// is small, with the literal chase and the oracle.
void checkOptions(const std::string& sourcePath, const std::string& report,
                  const fdkeeper::Decomposition& decomposition,
                  const fdkeeper::DependencySet& dependencies) {
  using namespace fdkeeper;
  const std::string optionsReport = folder() + "/options_report";
  const char* argv[] = {"fdkeeper",           "--repair",   "--lossless",
                        "--explain",          "--warnings", sourcePath.c_str(),
                        optionsReport.c_str()};
  std::ostringstream out;
  require(run(7, argv, out) == 0, "a run with options gives status 0");
  require(readFile(optionsReport) == report, "options leave the report alone");
  const std::string blocks = out.str();
  // The warnings come first and end with their count.
  const std::size_t warned = blocks.find("warning");
  require(warned != std::string::npos &&
              blocks.find('\n', warned) < blocks.find(" lost\n"),
          "the warnings block comes first");
  const bool lossless = losslessJoin(decomposition, dependencies);
  // Names hold no line feed, so this can only be the explanation's last line,
  // one empty line and the first line of the tableau's block.
  const std::string seam = std::string(" lost\n\n") +
                           (lossless ? "lossless join\n" : "lossy join\n");
  require(blocks.find(seam) != std::string::npos,
          "the tableau block follows the explanation");
  const Decomposition added = repair(decomposition, dependencies);
  const bool sound = added.empty();
  require(sound == (preserve(decomposition, dependencies) && lossless),
          "nothing is added exactly when the decomposition is sound");
  const std::string last = sound ? "\nnothing to add\n" : " added\n";
  require(
      blocks.size() >= last.size() &&
          blocks.compare(blocks.size() - last.size(), last.size(), last) == 0,
      "the repair block ends the output");
  if (countNames(decomposition, dependencies) > 8 || decomposition.size() > 8 ||
      dependencies.size() > 12) {
    return;
  }
  require(literal::lossless(decomposition, dependencies) == lossless,
          "the join's verdict agrees with the literal chase");
  Decomposition repaired = decomposition;
  repaired.insert(added.begin(), added.end());
  require(oracle::preserve(repaired, dependencies) &&
              literal::lossless(repaired, dependencies),
          "the repaired decomposition preserves and joins losslessly");
}

// Runs the source again with --closure (of the first component, or of the
// name A), --cover and --project: the same report, the blocks in order, the
// closure's first line that of the literal closure; on small inputs, the
// minimum cover is equivalent to the dependencies.
void checkWhatFollows(const std::string& sourcePath, const std::string& report,
                      const fdkeeper::Decomposition& decomposition,
                      const fdkeeper::DependencySet& dependencies) {
  using namespace fdkeeper;
  const std::string optionsReport = folder() + "/follows_report";
  std::string names = "A";
  if (!decomposition.empty() && !decomposition.begin()->empty()) {
    names = *decomposition.begin()->begin();
  }
  const std::string closure = "--closure=" + names;
  const char* argv[] = {"fdkeeper",         "--project",
                        "--cover",          closure.c_str(),
                        sourcePath.c_str(), optionsReport.c_str()};
  std::ostringstream out;
  require(run(6, argv, out) == 0, "a run with --cover gives status 0");
  require(readFile(optionsReport) == report, "--cover leaves the report alone");
  const std::string blocks = out.str();
  const std::string first =
      toString(readDecomp(names)) +
      "+ = " + toString(literal::closed(dependencies, readDecomp(names))) +
      "\n";
  require(blocks.compare(0, first.size(), first) == 0,
          "the closure block opens with the literal closure");
  const std::size_t cover = blocks.find("\n\nminimum cover: ");
  require(cover != std::string::npos, "the cover block follows the closure");
  const std::size_t schema = blocks.rfind("\nschema {");
  require(schema != std::string::npos && schema > cover,
          "the projections end with the schema's, after the cover");
  if (countNames(decomposition, dependencies) > 8 || dependencies.size() > 12) {
    return;
  }
  const Source source = numberSource(decomposition, dependencies);
  const MinimumCover minimum =
      minimumCover(source.dependencies, source.index.names.size());
  Source coverSource = source;
  coverSource.dependencies = minimum.cover;
  const DependencySet coverSet = dependenciesOf(coverSource);
  AttributeSet previous;
  bool firstLeft = true;
  for (const auto& [left, right] : coverSet) {
    require(firstLeft || left != previous,
            "no two dependencies of the cover share a left side");
    previous = left;
    firstLeft = false;
  }
  for (const auto& [left, right] : dependencies) {
    const AttributeSet reached = literal::closed(coverSet, left);
    for (const Attribute& a : right) {
      require(reached.count(a) == 1, "the cover implies every dependency");
    }
  }
  for (const auto& [left, right] : coverSet) {
    const AttributeSet reached = literal::closed(dependencies, left);
    for (const Attribute& a : right) {
      require(reached.count(a) == 1, "the dependencies imply the cover");
    }
  }
}

// The run reads the source into attribute numbers; they must stand for the
// sets that the library's parsers give, in the same order.
void checkNumbered(const std::string& sourcePath,
                   const fdkeeper::Decomposition& decomposition,
                   const fdkeeper::DependencySet& dependencies) {
  using namespace fdkeeper;
  LineReader input;
  require(openLines(sourcePath.c_str(), input), "the source opens again");
  std::FILE* echo = std::fopen("/dev/null", "w");
  require(echo != nullptr, "/dev/null opens");
  const Sections sections = readSections(input, echo);
  std::fclose(echo);
  closeLines(input);
  require(decompositionOf(sections.source) == decomposition &&
              dependenciesOf(sections.source) == dependencies,
          "the numbered source stands for the parsed sets");
}

// The number of taken lines above which an input is passed over: the cost of
// the decision grows faster than linearly with the number of dependencies
// and components, and large sets are the benchmark's business, not the
// fuzzer's, which looks for bytes that break the run.
constexpr std::size_t kMostLines = 64;

void check(const std::string& source) {
  using namespace fdkeeper;
  const model::Walk walk = model::walk(source);
  if (walk.components.size() > kMostLines ||
      walk.dependencies.size() > kMostLines) {
    return;
  }
  const std::string sourcePath = folder() + "/source";
  const std::string reportPath = folder() + "/report";
  std::ofstream(sourcePath, std::ios::binary | std::ios::trunc) << source;

  const char* argv[] = {"fdkeeper", sourcePath.c_str(), reportPath.c_str()};
  std::ostringstream out;
  const int status = run(3, argv, out);
  require(status == 0, "a readable source gives status 0");
  require(out.str().empty(), "a report run prints nothing");
  require(readFile(sourcePath) == source, "the source is left alone");

  const std::string report = readFile(reportPath);
  require(report.compare(0, walk.echo.size(), walk.echo) == 0,
          "the echo is the lines the section walk takes");
  const std::string verdict = report.substr(walk.echo.size());
  const bool preserving = verdict == std::string(kPreserving) + "\n";
  require(preserving || verdict == std::string(kNotPreserving) + "\n",
          "the report ends with exactly one verdict line");

  std::size_t start = 0;
  for (std::size_t end;
       (end = walk.echo.find('\n', start)) != std::string::npos;
       start = end + 1) {
    require(model::isLineOf(walk.echo.substr(start, end - start), source),
            "every echoed line is a line of the source");
  }

  Decomposition decomposition;
  for (const std::string& line : walk.components) {
    decomposition.insert(readDecomp(line));
  }
  DependencySet dependencies;
  for (const std::string& line : walk.dependencies) {
    dependencies.insert(readDependency(line));
  }
  require(preserve(decomposition, dependencies) == preserving,
          "the verdict is preserve's answer on the parsed sections");
  checkNumbered(sourcePath, decomposition, dependencies);
  if (decomposition.size() <= 24 && dependencies.size() <= 24) {
    require(literal::preserve(decomposition, dependencies) == preserving,
            "the verdict agrees with the literal model");
  }
  if (countNames(decomposition, dependencies) <= 10) {
    require(oracle::preserve(decomposition, dependencies) == preserving,
            "the verdict agrees with the definition");
  }
  checkOptions(sourcePath, report, decomposition, dependencies);
  checkWhatFollows(sourcePath, report, decomposition, dependencies);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  try {
    check(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the run threw: %s\n", error.what());
    std::abort();
  }
  return 0;
}
