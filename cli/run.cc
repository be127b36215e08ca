#include "cli/run.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/line_reader.h"
#include "cli/memory.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/sections.h"
#include "cli/verdict.h"

namespace fdkeeper {

namespace {

int say(std::ostream& out, const std::string& message, int status) {
  out << message << std::endl;
  return status;
}

// Writing the report to the source would truncate the source before it is
// read; only a regular file can be lost that way, so a terminal named twice
// (/dev/stdin and /dev/stdout) is still allowed.
bool sameFile(const char* source, const char* destination) {
  std::error_code error;
  return std::filesystem::is_regular_file(destination, error) &&
         std::filesystem::equivalent(source, destination, error);
}

int report(const char* source, const char* destination, const Choice& choice,
           std::ostream& out) {
  const std::vector<bool>& chosen = choice.chosen;
  LineReader input;
  if (!openLines(source, input)) {
    return say(out, kCantOpenInput + std::string(source), kExitFileError);
  }
  // Both checks come before the destination is opened, which truncates it.
  if (sameFile(source, destination)) {
    closeLines(input);
    return say(out, kSameFile + std::string(destination), kExitFileError);
  }
  if (input.broken) {
    closeLines(input);
    return say(out, kCantOpenInput + std::string(source), kExitFileError);
  }

  std::FILE* output = std::fopen(destination, "w");
  if (output == nullptr) {
    closeLines(input);
    return say(out, kCantOpenOutput + std::string(destination), kExitFileError);
  }
  prepareMemory(input.size);
  Sections sections = readSections(input, output);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i] && options()[i].countsUnread) {
      countUnread(input, sections.reading);
    }
  }
  if (!closeLines(input)) {
    // A report without its verdict line: it must not pass for a finished one.
    std::fclose(output);
    return say(out, kCantOpenInput + std::string(source), kExitFileError);
  }
  bool keepEngine = false;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    keepEngine = keepEngine || (chosen[i] && options()[i].takesVerdictEngine);
  }
  if (keepEngine && sections.source.dependencies.leftBegin.size() >= 2) {
    sections.verdictEngine =
        std::make_shared<Reach>(makeReach(sections.source));
  }
  sections.preserved =
      writeVerdict(output, sections.source, sections.verdictEngine.get());
  const bool written = !std::ferror(output);
  if (std::fclose(output) != 0 || !written) {
    return say(out, kCantWriteOutput + std::string(destination),
               kExitFileError);
  }
  // Only a finished report earns the blocks, one empty line between two.
  bool first = true;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (!chosen[i]) continue;
    if (!first) out << '\n';
    first = false;
    options()[i].write(out, sections, choice.values[i]);
  }
  out.flush();
  return kExitOk;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out) {
  if (argc == 2) {
    const std::string option = argv[1];
    if (option == "--help" || option == "-h") {
      return say(out, std::string(kUsage) + '\n' + helpText(), kExitOk);
    }
    if (option == "--version") {
      return say(out, std::string("fdkeeper ") + FDKEEPER_VERSION, kExitOk);
    }
  }
  // Two arguments are always two paths, even when one starts with '-'; with
  // more, every argument before the last two is an option.
  if (argc < 3) return say(out, kUsage, kExitUsage);
  const Choice choice =
      chooseOptions(std::vector<std::string>(argv + 1, argv + argc - 2));
  if (!choice.error.empty()) {
    return say(out, choice.error + '\n' + kUsage, kExitUsage);
  }
  return report(argv[argc - 2], argv[argc - 1], choice, out);
}

}  // namespace fdkeeper
