// The lossless-join test of a decomposition by the chase of its tableau, and
// the final tableau that proves the verdict either way.
#pragma once

#include <cstddef>
#include <vector>

#include "depend/source.h"
#include "depend/types.h"

namespace fdkeeper {

// The chased tableau of a numbered source: row i is component i, column j
// name j (every name of the source). A cell starts as a when its component
// holds its name, else as b<row + 1>; only the cells the chase made equal to
// another one, outside their component, are kept (equated), with their final
// symbol: 0 for a, k for b<k>. Every other cell still holds its initial one.
struct ChasedTableau {
  int allA = -1;  // the first row that holds a in every column, or -1
  // The dependencies (by number) that equated symbols, in the order of their
  // first use: chasing with them in this order, pass after pass, gives this
  // tableau.
  std::vector<int> applied;
  struct Cell {
    int row, column, symbol;
  };
  std::vector<Cell> equated;
};

// Chases the tableau of the source; the join is lossless exactly when allA is
// a row. A name in no component has no a in its column, so the join is then
// lossy; without components there is no row, and the join is lossy.
//
// For s names in the source (counted in every set), R rows, m equated cells,
// p pairs of a dependency and a row whose component holds its left side, w
// the most names of one dependency and u the most names of the dependencies
// whose left side holds one name: O(s + p * w + m * u * log R) expected time
// and O(s + m + p) memory, or O(s + p + denseCells) when R times the names
// on some right side is at most denseCells.
// With stopAtAllA, the chase stops as soon as a row holds a in every column,
// and keeps no cell: allA is that row and applied the dependencies that make
// it so, in the order of their first use, which chased pass after pass make
// the row all a again. Before any chase, in O(s), it finds the join lossy
// (allA -1, applied empty) when no row can turn all a: none holds every name
// on no right side or, with no empty left side, none meets every part of the
// names that the dependencies link. Then, in O(s) besides the first filing's
// look-ups, it tries the other rows in order, while that work lasts, for one
// that turns all a by the components as they start (each dependency whose left
// side it holds gives it the names of the right side that a component
// holding that left side holds): one found needs no chase.
//
// When the rows times the names on some right side (the only columns it can
// equate) are at most denseCells, the chase holds each column it equates in
// arrays over its rows, 8 bytes a cell: less than the hash table of the
// equated cells (some 50 bytes each) and three times faster where the chase
// equates half the tableau (the staircases, with unused names or not). Tests
// set it to 0 to run the sparse form on small tableaux.
inline constexpr std::size_t kDenseCells = std::size_t{6} << 20;
ChasedTableau chaseSource(const Source& source, bool stopAtAllA = false,
                          std::size_t denseCells = kDenseCells);

// The same chased tableau as chaseSource's, allA and the cells, without the
// order in which the dependencies were first used (applied stays empty).
// For s names in the source, R rows, C columns and w the most names of one
// dependency: O(s + R * C + s * R * R * w * log R) expected time and
// O(s + R * C) memory; the block chases this way only the tableaux it
// shows by default, of at most 100,000 cells. On few rows and many
// dependencies (mined, local, wide, page) it costs a few words of bits a
// dependency, where chaseSource files rows for each.
ChasedTableau chaseCells(const Source& source);

// The chased tableau over the schema: every name of the components and of
// the dependencies.
// Row i (from 0) belongs to the i-th component in the decomposition's order;
// cells[j * rows.size() + i] is the symbol of row i in column j: 0 for a, k
// for b<k> (rows numbered from 1 in the symbols).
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
// it whole, as chaseSource does over their numbered form. O(R * C) time and
// memory for R rows and C names beside chaseSource's.
Tableau chase(const Decomposition& decomposition,
              const DependencySet& dependencies);

// Returns true when the join of the decomposition is lossless under the
// dependencies: the verdict of chaseSource, at its cost.
bool losslessJoin(const Decomposition& decomposition,
                  const DependencySet& dependencies);

}  // namespace fdkeeper
