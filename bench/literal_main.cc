// fdkeeper with the literal pass-by-pass test in place of the engine, for the
// benchmarks only: the same reading, echo and verdict line, far slower.
#include <cstdio>
#include <iostream>

#include "cli/line_reader.h"
#include "cli/sections.h"
#include "cli/verdict.h"
#include "tests/reference/literal.h"

int main(int argc, char** argv) {
  using namespace fdkeeper;
  if (argc != 3) {
    std::cout << "Usage: fdkeeper_literal <sourceFile> <destinationFile>\n";
    return 2;
  }
  LineReader input;
  if (!openLines(argv[1], input)) return 1;
  std::FILE* output = std::fopen(argv[2], "w");
  if (output == nullptr) return 1;
  const Sections sections = readSections(input, output);
  closeLines(input);
  const bool preserving =
      literal::preserve(decompositionOf(sections.source),
                        dependenciesOf(sections.source));
  std::fputs(preserving ? kPreserving : kNotPreserving, output);
  std::fputc('\n', output);
  return std::fclose(output) == 0 ? 0 : 1;
}
