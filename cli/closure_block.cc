/*
 * Prints one closure: the asked names are split into those the source has numbered and the rest,
 * derive works on the numbers alone, and the rest are put back when the result is printed.
 */
#include "cli/closure_block.h"

#include <algorithm>
#include <vector>

#include "cli/parse.h"
#include "depend/derivation.h"
#include "depend/format.h"

namespace fdkeeper {

void writeClosureBlock(std::ostream& out, const Sections& sections,
                       const std::string& names) {
  const Source& source = sections.source;
  const AttributeSet asked = readDecomp(names);
  // With the source A -> B and the names A,Z, start holds the number of A, unknown holds Z, and
  // the closure printed is {A, B, Z}.
  std::vector<int> start;
  AttributeSet unknown;
  for (const Attribute& name : asked) {
    const int a = numberOf(source.index, name);
    if (a < 0) {
      unknown.insert(name);
    } else {
      start.push_back(a);
    }
  }
  DerivationScratch scratch;
  const Derivation derivation = derive(source.dependencies, scratch, start);
  // The closure as printed holds the unknown names too, in byte order.
  AttributeSet closure = namesOf(source.index, derivation.closure);
  closure.insert(unknown.begin(), unknown.end());
  out << toString(asked) << "+ = " << toString(closure) << '\n';
  for (const DerivationStep& step : derivation.steps) {
    std::string line = "  ";
    appendDependency(line, source.index, source.dependencies, step.dependency);
    line += " adds ";
    appendNames(line, source.index, step.added.data(),
                step.added.data() + step.added.size());
    out << line << '\n';
  }
  // No steps leaves the closure equal to the names asked, and a note below can still follow.
  if (derivation.steps.empty()) out << "  no dependency applies\n";
  if (unknown.size() == 1) {
    out << "note: " << toString(unknown)
        << " is not in the source, so it adds only itself\n";
  } else if (!unknown.empty()) {
    out << "note: " << toString(unknown)
        << " are not in the source, so each adds only itself\n";
  }
}

}  // namespace fdkeeper
