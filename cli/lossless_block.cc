#include "cli/lossless_block.h"

#include <cstdlib>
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

void writeLosslessBlockWithin(std::ostream& out,
                              const Decomposition& decomposition,
                              const DependencySet& dependencies,
                              std::size_t limit) {
  // The schema is every name of the source, as the chase's columns are.
  AttributeSet schema, covered;
  for (const AttributeSet& component : decomposition) {
    covered.insert(component.begin(), component.end());
  }
  schema = covered;
  for (const auto& [left, right] : dependencies) {
    schema.insert(left.begin(), left.end());
    schema.insert(right.begin(), right.end());
  }
  const std::size_t rows = decomposition.size();
  if (schema.empty() || rows <= limit / schema.size()) {
    writeTableau(out, chase(decomposition, dependencies));
    return;
  }
  const Tableau tableau = chase(decomposition, dependencies);
  if (tableau.allA >= 0) {
    out << "lossless join\nrow " << tableau.allA + 1 << ' '
        << toString(tableau.rows[static_cast<std::size_t>(tableau.allA)])
        << " is all a; the chase applies these dependencies, in the order "
           "of their first use:\n";
    for (const Dependency& step : tableau.applied) {
      out << toString(step) << '\n';
    }
  } else {
    out << "lossy join\n";
    AttributeSet outside;
    for (const Attribute& name : schema) {
      if (covered.count(name) == 0) outside.insert(outside.end(), name);
    }
    if (!outside.empty()) {
      out << "in no component: " << toString(outside) << '\n';
    }
  }
  out << "the tableau has " << rows << " rows and " << schema.size()
      << " columns, more than the " << limit
      << " cells shown in full; FDKEEPER_TABLEAU=full shows it\n";
}

void writeLosslessBlock(std::ostream& out, const Decomposition& decomposition,
                        const DependencySet& dependencies) {
  const char* whole = std::getenv("FDKEEPER_TABLEAU");
  const bool full = whole != nullptr && std::string(whole) == "full";
  writeLosslessBlockWithin(
      out, decomposition, dependencies,
      full ? static_cast<std::size_t>(-1) : kTableauCellLimit);
}

}  // namespace fdkeeper
