// One run of fdkeeper: the command line, the source and destination files,
// the report and the exit status.
#pragma once

#include <ostream>

namespace fdkeeper {

// Runs the tool on its command-line arguments (argv[0] is the program name).
// Writes at most one message line to out and returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out);

}  // namespace fdkeeper
