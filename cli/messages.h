// Every message fdkeeper prints on standard output and every exit status, in
// one place so that they can be read, and documented, at a glance. The
// blocks of the options (cli/options.h) are the only other output.
#pragma once

namespace fdkeeper {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileError = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;      // the command line was wrong

inline constexpr char kUsage[] =
    "Usage: fdkeeper <sourceFile> <destinationFile>";
// --help prints the usage line, these lines, then one line per option.
inline constexpr char kHelp[] =
    "       fdkeeper [option...] <sourceFile> <destinationFile>\n"
    "Copies the decomposition and the dependencies of sourceFile\n"
    "into destinationFile and ends it with the verdict: whether\n"
    "the decomposition preserves the dependencies. Options come\n"
    "in any order, each at most once; each prints a block on\n"
    "standard output once the report is written:";
// A usage error names the argument, then prints the usage line.
inline constexpr char kUnknownOption[] = "Unknown option: ";
inline constexpr char kRepeatedOption[] = "Repeated option: ";
// Each message below is followed at once by the path it names.
inline constexpr char kCantOpenInput[] = "Can't open input file: ";
inline constexpr char kCantOpenOutput[] = "Can't open output file: ";
inline constexpr char kCantWriteOutput[] = "Can't write output file: ";
inline constexpr char kSameFile[] =
    "Source and destination are the same file: ";

}  // namespace fdkeeper
