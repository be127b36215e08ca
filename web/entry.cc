// The page's way into fdkeeper: one run of the command line on files of the
// in-memory file system, with what the run prints kept as bytes in a file.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"

// Runs fdkeeper on the arguments in the file argumentsPath, one a line
// (options, source path, report path), and writes what it prints to
// messagesPath; returns the exit status. The arguments come as bytes in a
// file, not as a string, so that a name in ISO 8859-2 (--closure=Város)
// reaches the run as the bytes the source holds rather than as UTF-8.
// Costs the run, plus time and memory linear in the arguments and the output.
// The printed bytes go to a file rather than to the console because the
// console would decode them as UTF-8 and the names in them are not.
extern "C" __attribute__((used, visibility("default"))) int fdkeeperRun(
    const char* argumentsPath, const char* messagesPath) {
  std::vector<std::string> words{"fdkeeper"};
  std::ifstream lines(argumentsPath, std::ios::binary);
  for (std::string word; std::getline(lines, word);) words.push_back(word);
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) argv.push_back(word.c_str());

  std::ostringstream printed;
  const int status =
      fdkeeper::run(static_cast<int>(argv.size()), argv.data(), printed);
  std::ofstream(messagesPath, std::ios::binary) << printed.str();
  return status;
}
