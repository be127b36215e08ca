// Every line fdkeeper prints on standard output and every exit status, in one
// place so that they can be read, and documented, at a glance.
#pragma once

namespace fdkeeper {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileError = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;      // the command line was wrong

inline constexpr char kUsage[] =
    "Usage: fdkeeper <sourceFile> <destinationFile>";
// Each message below is followed at once by the path it names.
inline constexpr char kCantOpenInput[] = "Can't open input file: ";
inline constexpr char kCantOpenOutput[] = "Can't open output file: ";
inline constexpr char kCantWriteOutput[] = "Can't write output file: ";
inline constexpr char kSameFile[] =
    "Source and destination are the same file: ";

}  // namespace fdkeeper
