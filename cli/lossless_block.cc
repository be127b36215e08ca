#include "cli/lossless_block.h"

#include <string>

#include "depend/format.h"

namespace fdkeeper {

void writeTableau(std::ostream& out, const Tableau& tableau) {
  out << (tableau.allA >= 0 ? "lossless join\n" : "lossy join\n");
  out << "columns "
      << toString(AttributeSet(tableau.columns.begin(), tableau.columns.end()))
      << '\n';
  // One string per row: a chain of 2,000 rows prints four million cells.
  const std::size_t rows = tableau.rows.size();
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line = toString(tableau.rows[r]) + ':';
    for (std::size_t i = r; i < tableau.cells.size(); i += rows) {
      line += " a";
      if (tableau.cells[i] != 0) {
        line.back() = 'b';
        line += std::to_string(tableau.cells[i]);
      }
    }
    line += '\n';
    out << line;
  }
  if (tableau.allA >= 0) {
    out << "row " << tableau.allA + 1 << ' '
        << toString(tableau.rows[static_cast<std::size_t>(tableau.allA)])
        << " is all a\n";
    return;
  }
  AttributeSet uncovered(tableau.columns.begin(), tableau.columns.end());
  for (const AttributeSet& row : tableau.rows) {
    for (const Attribute& name : row) uncovered.erase(name);
  }
  if (!uncovered.empty()) {
    out << "in no component: " << toString(uncovered) << '\n';
  } else {
    out << "counterexample: these rows satisfy every dependency, and the row "
           "of all a lies in the join of their projections but not among "
           "them\n";
  }
}

void writeLosslessBlock(std::ostream& out, const Decomposition& decomposition,
                        const DependencySet& dependencies) {
  writeTableau(out, chase(decomposition, dependencies));
}

}  // namespace fdkeeper
