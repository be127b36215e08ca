// The lossless-join test of a decomposition by the chase of its tableau, and
// the final tableau that proves the verdict either way.
#pragma once

#include <vector>

#include "depend/types.h"

namespace fdkeeper {

// The chased tableau over the schema: every name of the components and of
// the dependencies.
// Row i (from 0) belongs to the i-th component in the decomposition's order;
// cells[j * rows.size() + i] is the symbol of row i in column j: 0 for a, k
// for b<k> (rows numbered from 1 in the symbols). Column after column, as the
// chase keeps them, so that the cells need no second copy.
struct Tableau {
  std::vector<Attribute> columns;  // the schema, ascending
  std::vector<AttributeSet> rows;  // the components
  std::vector<int> cells;
  int allA = -1;  // the first row that holds a in every column, or -1
  // The dependencies that equated symbols, in the order of their first use:
  // chasing with them in this order, pass after pass, gives this tableau.
  std::vector<Dependency> applied;
};

// Chases the tableau of the decomposition under the dependencies and returns
// it; the join is lossless exactly when allA is a row. A name in no
// component has no a in its column, so the join is then lossy. A
// decomposition without components has no row and is lossy.
//
// R rows and C names: every cell is a union-find node of its column, merged
// by size, so a cell joins a larger class at most log R times; each time the
// dependencies whose left side holds its column look its row up again in a
// hash table of left-side symbol tuples. Worst case O(R * C + R * log R *
// sum over dependencies of |X| * (|X| + |Y|)) expected time and
// O(R * C + R * |dependencies|) memory: two ints a cell.
Tableau chase(const Decomposition& decomposition,
              const DependencySet& dependencies);

// Returns true when the join of the decomposition is lossless under the
// dependencies: the verdict of chase without the tableau's cells.
bool losslessJoin(const Decomposition& decomposition,
                  const DependencySet& dependencies);

}  // namespace fdkeeper
