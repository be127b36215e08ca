#include "cli/lossless_block.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "depend/format.h"

namespace fdkeeper {

namespace {

const char kCounterexample[] =
    "counterexample: these rows satisfy every dependency, and the row of all "
    "a lies in the join of their projections but not among them\n";

// Writes the tableau whole, the first line aside: the columns, one line per
// row (fill sets the symbols of a row, one per column) and the last line;
// uncovered is the text of the names in no component, empty when none.
// One string per row: a chain of 2,000 rows prints four million cells.
template <typename RowText, typename Fill>
void writeRows(std::ostream& out, const std::string& columns, std::size_t rows,
               const RowText& rowText, const Fill& fill, int allA,
               const std::string& uncovered) {
  out << "columns " << columns << '\n';
  std::vector<int> symbols;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line = rowText(r) + ':';
    fill(r, symbols);
    for (const int symbol : symbols) {
      line += " a";
      if (symbol != 0) {
        line.back() = 'b';
        line += std::to_string(symbol);
      }
    }
    line += '\n';
    out << line;
  }
  if (allA >= 0) {
    out << "row " << allA + 1 << ' ' << rowText(static_cast<std::size_t>(allA))
        << " is all a\n";
  } else if (!uncovered.empty()) {
    out << "in no component: " << uncovered << '\n';
  } else {
    out << kCounterexample;
  }
}

std::string componentText(const Source& source, std::size_t r) {
  const int* names = source.componentNames.data();
  std::string text;
  appendNames(text, source.index, names + source.componentBegin[r],
              names + source.componentBegin[r + 1]);
  return text;
}

// Returns the numbers of the names in no component, ascending.
std::vector<int> uncoveredNames(const Source& source) {
  std::vector<char> covered(source.index.names.size(), 0);
  for (const int n : source.componentNames) covered[n] = 1;
  std::vector<int> names;
  for (std::size_t n = 0; n < covered.size(); ++n) {
    if (covered[n] == 0) names.push_back(static_cast<int>(n));
  }
  return names;
}

void writeWhole(std::ostream& out, const Source& source,
                const std::vector<int>& uncovered) {
  const std::size_t rows = source.componentBegin.size() - 1;
  const std::size_t columns = source.index.names.size();
  // chaseCells holds every cell: for the tableaux shown by default, never
  // for a whole one asked of any size, which chaseSource holds sparsely.
  const ChasedTableau tableau = rows * columns <= kTableauCellLimit
                                    ? chaseCells(source)
                                    : chaseSource(source);
  out << (tableau.allA >= 0 ? "lossless join\n" : "lossy join\n");
  // The equated cells by row, so that a row costs its columns.
  std::vector<int> begin(rows + 1, 0), byRow(tableau.equated.size());
  for (const ChasedTableau::Cell& cell : tableau.equated) ++begin[cell.row + 1];
  for (std::size_t r = 0; r < rows; ++r) begin[r + 1] += begin[r];
  std::vector<int> at(begin.begin(), begin.end() - 1);
  for (std::size_t i = 0; i < tableau.equated.size(); ++i) {
    byRow[at[tableau.equated[i].row]++] = static_cast<int>(i);
  }
  const auto fill = [&](std::size_t r, std::vector<int>& symbols) {
    symbols.assign(columns, static_cast<int>(r) + 1);
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      symbols[source.componentNames[i]] = 0;
    }
    for (int i = begin[r]; i < begin[r + 1]; ++i) {
      const ChasedTableau::Cell& cell = tableau.equated[byRow[i]];
      symbols[cell.column] = cell.symbol;
    }
  };
  std::vector<int> all(columns);
  for (std::size_t c = 0; c < columns; ++c) all[c] = static_cast<int>(c);
  writeRows(
      out, namesText(source.index, all), rows,
      [&](std::size_t r) { return componentText(source, r); }, fill,
      tableau.allA,
      uncovered.empty() ? std::string() : namesText(source.index, uncovered));
}

}  // namespace

void writeTableau(std::ostream& out, const Tableau& tableau) {
  out << (tableau.allA >= 0 ? "lossless join\n" : "lossy join\n");
  AttributeSet uncovered(tableau.columns.begin(), tableau.columns.end());
  for (const AttributeSet& row : tableau.rows) {
    for (const Attribute& name : row) uncovered.erase(name);
  }
  const std::size_t rows = tableau.rows.size();
  writeRows(
      out,
      toString(AttributeSet(tableau.columns.begin(), tableau.columns.end())),
      rows, [&](std::size_t r) { return toString(tableau.rows[r]); },
      [&](std::size_t r, std::vector<int>& symbols) {
        symbols.clear();
        for (std::size_t i = r; i < tableau.cells.size(); i += rows) {
          symbols.push_back(tableau.cells[i]);
        }
      },
      tableau.allA, uncovered.empty() ? std::string() : toString(uncovered));
}

void writeLosslessBlockWithin(std::ostream& out, const Source& source,
                              std::size_t limit) {
  // The schema is every name of the source, as the chase's columns are.
  const std::size_t rows = source.componentBegin.size() - 1;
  const std::size_t columns = source.index.names.size();
  const std::vector<int> uncovered = uncoveredNames(source);
  if (columns == 0 || rows <= limit / columns) {
    writeWhole(out, source, uncovered);
    return;
  }
  // A name in no component has no a in its column: the join is lossy with
  // no chase.
  if (!uncovered.empty()) {
    out << "lossy join\nin no component: " << namesText(source.index, uncovered)
        << '\n';
  } else {
    const ChasedTableau tableau = chaseSource(source, true);
    if (tableau.allA >= 0) {
      out << "lossless join\nrow " << tableau.allA + 1 << ' '
          << componentText(source, static_cast<std::size_t>(tableau.allA))
          << " is all a; the chase applies these dependencies, in the order "
             "of their first use:\n";
      std::string line;
      for (const int d : tableau.applied) {
        line.clear();
        appendDependency(line, source.index, source.dependencies, d);
        out << line << '\n';
      }
    } else {
      out << "lossy join\n";
    }
  }
  out << "the tableau has " << rows << " rows and " << columns
      << " columns, more than the " << limit
      << " cells shown in full; FDKEEPER_TABLEAU=full shows it\n";
}

void writeLosslessBlockWithin(std::ostream& out,
                              const Decomposition& decomposition,
                              const DependencySet& dependencies,
                              std::size_t limit) {
  writeLosslessBlockWithin(out, numberSource(decomposition, dependencies),
                           limit);
}

void writeLosslessBlock(std::ostream& out, const Sections& sections) {
  const char* whole = std::getenv("FDKEEPER_TABLEAU");
  const bool full = whole != nullptr && std::string(whole) == "full";
  writeLosslessBlockWithin(
      out, sections.source,
      full ? static_cast<std::size_t>(-1) : kTableauCellLimit);
}

void writeLosslessBlock(std::ostream& out, const Decomposition& decomposition,
                        const DependencySet& dependencies) {
  Sections sections;
  sections.source = numberSource(decomposition, dependencies);
  writeLosslessBlock(out, sections);
}

}  // namespace fdkeeper
