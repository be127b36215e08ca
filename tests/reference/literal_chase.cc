/*
 * Builds a tableau with one row per component and equates symbols in place until no dependency
 * changes it. lossless collects the columns, runs chase and looks for a row of zeros.
 */
#include "tests/reference/literal_chase.h"

#include <algorithm>
#include <cstddef>

namespace fdkeeper::literal {

namespace {

std::size_t column(const std::vector<Attribute>& columns,
                   const Attribute& name) {
  return static_cast<std::size_t>(
      std::find(columns.begin(), columns.end(), name) - columns.begin());
}

}  // namespace

std::vector<std::vector<int>> chase(const Decomposition& decomposition,
                                    const DependencySet& dependencies,
                                    const std::vector<Attribute>& columns) {
  std::vector<std::vector<int>> rows;
  for (const AttributeSet& component : decomposition) {
    // Read before the row is added, so the own symbols start at 1 and never clash with the shared
    // 0.
    const int own = static_cast<int>(rows.size()) + 1;
    std::vector<int> row;
    row.reserve(columns.size());
    for (const Attribute& name : columns) {
      row.push_back(component.count(name) ? 0 : own);
    }
    rows.push_back(row);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [left, right] : dependencies) {
      // first and second refer into rows itself, so they see every rewrite at once. The references
      // stay valid because rows is not resized here.
      for (const std::vector<int>& first : rows) {
        for (const std::vector<int>& second : rows) {
          bool agree = true;
          for (const Attribute& name : left) {
            const std::size_t c = column(columns, name);
            agree = agree && first[c] == second[c];
          }
          if (!agree) continue;
          for (const Attribute& name : right) {
            const std::size_t c = column(columns, name);
            // Both symbols are copied before the rewrite, which may change first[c] or second[c]
            // midway.
            const int low = std::min(first[c], second[c]);
            const int high = std::max(first[c], second[c]);
            if (low == high) continue;
            for (std::vector<int>& row : rows) {
              // Applies to rows beyond the pair too: merging 3 into 2 turns a column 0, 3, 2, 3
              // into 0, 2, 2, 2. Each merge removes one symbol from the column, so the passes end.
              if (row[c] == high) row[c] = low;
            }
            changed = true;
          }
        }
      }
    }
  }
  return rows;
}

bool lossless(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  AttributeSet names;
  for (const AttributeSet& component : decomposition) {
    names.insert(component.begin(), component.end());
  }
  // A name found only in the dependencies still needs a column for chase to look up. No component
  // holds it, so that column never contains 0 and the answer is false.
  for (const auto& [left, right] : dependencies) {
    names.insert(left.begin(), left.end());
    names.insert(right.begin(), right.end());
  }
  const std::vector<Attribute> columns(names.begin(), names.end());
  for (const std::vector<int>& row :
       chase(decomposition, dependencies, columns)) {
    bool all = true;
    for (int symbol : row) all = all && symbol == 0;
    if (all) return true;
  }
  return false;
}

}  // namespace fdkeeper::literal
