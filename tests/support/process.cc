/*
 * Runs shell commands for tests and reads or writes whole files as bytes. runProgram builds a
 * quoted command line and hands it to shell, which gathers standard output through a pipe.
 */
#include "tests/support/process.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fdkeeper::testing_support {

std::string quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    // A single quote cannot stand inside single quotes, so close, add an escaped one and reopen:
    // it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

Outcome shell(const std::string& command) {
  Outcome outcome{-1, ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    outcome.out.append(chunk, n);
  }
  // Output is read to its end first; closing sooner could stop a command that is still writing.
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

Outcome runProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const std::string& prefix) {
  // The prefix stays unquoted so the shell splits it into words; it must bring its own trailing
  // space.
  std::string command = prefix + quote(program);
  for (const std::string& arg : args) command += " " + quote(arg);
  return shell(command);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace fdkeeper::testing_support
