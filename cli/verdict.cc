/*
 * Gets the yes or no from preserve, then writes it to the report as one line.
 */
#include "cli/verdict.h"

#include "depend/preserve.h"

namespace fdkeeper {

bool writeVerdict(std::FILE* report, const Source& source, Reach* engine) {
  const bool preserved =
      engine != nullptr ? preserve(source, *engine) : preserve(source);
  std::fputs(preserved ? kPreserving : kNotPreserving, report);
  // fputs, unlike puts, adds no newline.
  std::fputc('\n', report);
  return preserved;
}

}  // namespace fdkeeper
