// Support for tests that run programs and look at the files they leave: a
// shell command's status and standard output, and whole files as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fdkeeper::testing_support {

// The last line of a report, in ISO 8859-2, with its line feed.
inline const std::string kPreservingLine = "f\xFCgg\xF5s\xE9g\xF5rz\xF5\n";
inline const std::string kNotPreservingLine = "nem " + kPreservingLine;

struct Outcome {
  int status;  // -1 when the process did not exit by itself (a signal)
  std::string out;
};

// Returns word in single quotes for the shell, whatever bytes it holds.
std::string quote(const std::string& word);

// Runs command in the shell; returns its exit status and standard output.
Outcome shell(const std::string& command);

// Runs program with args, each quoted, after prefix (such as a command that
// changes the user); returns its exit status and standard output.
Outcome runProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const std::string& prefix = "");

// Returns the bytes of the file at path; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces the file at path with bytes.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace fdkeeper::testing_support
