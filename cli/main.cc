// fdkeeper: decides whether a decomposition preserves a set of functional
// dependencies and writes the report. See README.md for the file formats.
#include <iostream>

#include "cli/run.h"

int main(int argc, char** argv) { return fdkeeper::run(argc, argv, std::cout); }
