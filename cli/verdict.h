// The verdict line that ends a report.
#pragma once

#include <cstdio>

#include "depend/reach.h"
#include "depend/source.h"

namespace fdkeeper {

// The verdicts are Hungarian and written in ISO 8859-2, one byte a letter:
// 0xFC is u with diaeresis, 0xF5 o with double acute, 0xE9 e with acute.
inline constexpr char kPreserving[] = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
inline constexpr char kNotPreserving[] = "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";

// Decides whether the decomposition preserves the dependencies and writes the
// matching verdict line to report; the first lost dependency settles it.
// Returns the verdict. With engine, decides through it (made over source by
// makeReach), so that a block can take it up.
bool writeVerdict(std::FILE* report, const Source& source,
                  Reach* engine = nullptr);

}  // namespace fdkeeper
