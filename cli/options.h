// The options of a run: one table that the command line, --help and the
// order of the printed blocks all read, so that an option is one entry.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/sections.h"

namespace fdkeeper {

// Writes an option's block to out from what the run read of the source and
// the option's value (empty for an option without one).
using WriteBlock = void (*)(std::ostream& out, const Sections& sections,
                            const std::string& value);

struct Option {
  const char* name;   // as typed, "--explain", or before '=', "--closure"
  const char* value;  // what its value stands for, "NAMES", or nullptr
  const char* help;   // its one line in --help
  WriteBlock write;
  // The block needs the lines after the dependency section counted.
  bool countsUnread = false;
  // The block walks on with the engine of the verdict (Sections).
  bool takesVerdictEngine = false;
};

// Returns every option, in the order in which their blocks are printed.
const std::vector<Option>& options();

// The options a command line chose, by position in options(), with the
// value of each that takes one; error holds
// the message line of a usage error, "Unknown option: <argument>" or
// "Repeated option: <argument>", and is empty when every argument is fine.
struct Choice {
  std::vector<bool> chosen;
  std::vector<std::string> values;
  std::string error;
};

// Reads the arguments that come before the two paths, in any order, each at
// most once; an option with a value takes it in the same argument,
// "--closure=A,B". The first wrong argument settles the error: an unknown
// one, a value given to an option without one or missing where one is
// needed ("Unknown option"), or an option given twice ("Repeated option").
Choice chooseOptions(const std::vector<std::string>& arguments);

// Returns the text of --help after its usage line: the other form of the
// call, what the tool does, and one line per option.
std::string helpText();

}  // namespace fdkeeper
