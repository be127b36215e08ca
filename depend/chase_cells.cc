// The chase of the whole tableau, a union-find per column over its rows:
// the form the lossless block uses for the tableaux it shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "depend/dependency_table.h"
#include "depend/lossless.h"
#include "depend/source.h"

// The bound of chaseCells. A dependency runs in the first round, then in a
// round only after a merge in a column of its left side; a column merges at
// most R - 1 times, so the runs are at most the dependencies plus R times
// their left sides' names: O(s * R). A run ands w words of bits of each of
// the R / 64 words, then for at most R rows finds w classes (O(log R) each,
// by size), sorts them by hash and compares rows of one hash (expected
// once), and merges their right sides: O(R * w * log R) expected. A class
// that comes to hold a marks its cells' bits, each cell once: O(R * C) in
// all. Memory: a node, a list link and a flag per cell, two bits per cell,
// and a stamp per dependency.

namespace fdkeeper {

namespace {

// The whole tableau while chaseCells chases it: cell (row, column) is node
// column * rows + row of a union-find per column, and a bit of alive tells
// that the cell's class holds another cell, so that its row may agree with
// another there; a bit of inA, that it holds a.
struct CellChase {
  const DependencyTable* table = nullptr;
  int rows = 0, words = 0;           // words: 64-bit words of a column's bits
  std::vector<int> parent;           // at a root, minus its class's size
  std::vector<int> next;             // each class's cells, a circular list
  std::vector<char> holdsA;          // at a root: the class holds a
  std::vector<std::uint64_t> alive;  // per column, words of bits by row
  std::vector<std::uint64_t> inA;    // per column, words of bits by row
  std::vector<char> changed;         // per column: merged since last looked
  std::vector<int> changedColumns;
  // Scratch of one dependency: the words of the rows that hold a in every
  // column of its left side, the other rows that may agree there, a hash of
  // their classes there, and their order by it.
  std::vector<std::uint64_t> allA;
  std::vector<int> candidates, order;
  std::vector<std::uint64_t> keys;
};

void setBit(std::vector<std::uint64_t>& bits, std::size_t word, int row) {
  bits[word + static_cast<std::size_t>(row / 64)] |= std::uint64_t{1}
                                                     << (row % 64);
}

int findCell(CellChase& s, int node) {
  while (s.parent[node] >= 0) {
    const int up = s.parent[node];
    if (s.parent[up] >= 0) s.parent[node] = s.parent[up];
    node = up;
  }
  return node;
}

void uniteCells(CellChase& s, int column, int row, int other) {
  const int base = column * s.rows;
  int a = findCell(s, base + row);
  int b = findCell(s, base + other);
  if (a == b) return;
  const std::size_t word = static_cast<std::size_t>(column) * s.words;
  for (const int root : {a, b}) {
    if (s.parent[root] == -1) setBit(s.alive, word, root - base);
  }
  // The class that comes to hold a: each cell turns a once.
  if (s.holdsA[a] != s.holdsA[b]) {
    const int turning = s.holdsA[a] ? b : a;
    int cell = turning;
    do {
      setBit(s.inA, word, cell - base);
      cell = s.next[cell];
    } while (cell != turning);
  }
  if (s.parent[a] > s.parent[b]) std::swap(a, b);
  s.parent[a] += s.parent[b];
  s.parent[b] = a;
  s.holdsA[a] = static_cast<char>(s.holdsA[a] | s.holdsA[b]);
  std::swap(s.next[a], s.next[b]);
  if (!s.changed[column]) {
    s.changed[column] = 1;
    s.changedColumns.push_back(column);
  }
}

bool sameLeftClasses(CellChase& s, int d, int row, int other) {
  const DependencyTable& t = *s.table;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const int base = t.lefts[i] * s.rows;
    if (findCell(s, base + row) != findCell(s, base + other)) return false;
  }
  return true;
}

// Makes the rows that hold a in every column of the left side of d, the
// words of s.allA, agree on its right side: where one of them holds a, the
// others join it; elsewhere they join the first. On mined, where most rows
// come to hold a nearly everywhere, a run then costs a few words of bits a
// name, with no class found.
void applyToAllA(CellChase& s, int d) {
  const DependencyTable& t = *s.table;
  int first = -1, count = 0;
  for (int w = 0; w < s.words; ++w) {
    if (s.allA[w] != 0 && first < 0)
      first = w * 64 + __builtin_ctzll(s.allA[w]);
    count += __builtin_popcountll(s.allA[w]);
  }
  if (count < 2) return;
  for (int y = t.rightBegin[d]; y < t.rightBegin[d + 1]; ++y) {
    const int column = t.rights[y];
    const std::size_t word = static_cast<std::size_t>(column) * s.words;
    int holder = -1;
    bool missing = false;
    for (int w = 0; w < s.words; ++w) {
      const std::uint64_t held = s.allA[w] & s.inA[word + w];
      if (held != 0 && holder < 0) holder = w * 64 + __builtin_ctzll(held);
      missing = missing || (s.allA[w] & ~s.inA[word + w]) != 0;
    }
    if (!missing) continue;
    const int to = holder >= 0 ? holder : first;
    for (int w = 0; w < s.words; ++w) {
      std::uint64_t bits =
          holder >= 0 ? s.allA[w] & ~s.inA[word + w] : s.allA[w];
      while (bits != 0) {
        const int r = w * 64 + __builtin_ctzll(bits);
        bits &= bits - 1;
        if (r != to) uniteCells(s, column, to, r);
      }
    }
  }
}

// Makes the rows that agree on the left side of d agree on its right side.
// Only a row whose every cell there is in a class with another may agree
// with one: the words of alive, anded, give them. Those that hold a in every
// column there agree; the others are grouped by their classes.
void applyCells(CellChase& s, int d) {
  const DependencyTable& t = *s.table;
  const int begin = t.leftBegin[d];
  const int end = t.leftBegin[d + 1];
  s.candidates.clear();
  s.allA.assign(static_cast<std::size_t>(s.words), 0);
  for (int w = 0; w < s.words; ++w) {
    std::uint64_t bits = ~std::uint64_t{0};
    std::uint64_t holding = ~std::uint64_t{0};
    for (int i = begin; i < end && bits != 0; ++i) {
      const std::size_t at = static_cast<std::size_t>(t.lefts[i]) * s.words + w;
      bits &= s.alive[at];
      holding &= s.inA[at];
    }
    if (w == s.words - 1 && s.rows % 64 != 0) {
      bits &= (std::uint64_t{1} << (s.rows % 64)) - 1;
    }
    s.allA[w] = bits & holding;
    bits &= ~holding;
    while (bits != 0) {
      const int r = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      s.candidates.push_back(r);
    }
  }
  applyToAllA(s, d);
  const int k = static_cast<int>(s.candidates.size());
  if (k < 2) return;
  // Most often every row that may agree does (all hold a there): one
  // comparison a name, no hash and no sort (page, wide, mined).
  const int lead = s.candidates[0];
  int agreeing = 1;
  while (agreeing < k && sameLeftClasses(s, d, lead, s.candidates[agreeing])) {
    ++agreeing;
  }
  if (agreeing == k) {
    for (int j = 1; j < k; ++j) {
      for (int y = t.rightBegin[d]; y < t.rightBegin[d + 1]; ++y) {
        uniteCells(s, t.rights[y], lead, s.candidates[j]);
      }
    }
    return;
  }
  s.keys.resize(static_cast<std::size_t>(k));
  for (int j = 0; j < k; ++j) {
    std::uint64_t key = 0;
    for (int i = begin; i < end; ++i) {
      const int root = findCell(s, t.lefts[i] * s.rows + s.candidates[j]);
      key = (key + static_cast<std::uint64_t>(root)) * 0x9E3779B97F4A7C15u;
      key ^= key >> 32;
    }
    s.keys[j] = key;
  }
  s.order.resize(static_cast<std::size_t>(k));
  for (int j = 0; j < k; ++j) s.order[j] = j;
  std::sort(s.order.begin(), s.order.end(), [&](int x, int y) {
    return s.keys[x] != s.keys[y] ? s.keys[x] < s.keys[y] : x < y;
  });
  // Within a run of one key, each row joins the first before it that agrees
  // (two tuples of classes with one hash are rare, so the runs are groups).
  for (int from = 0; from < k;) {
    int to = from + 1;
    while (to < k && s.keys[s.order[to]] == s.keys[s.order[from]]) ++to;
    for (int j = from + 1; j < to; ++j) {
      const int row = s.candidates[s.order[j]];
      for (int i = from; i < j; ++i) {
        const int first = s.candidates[s.order[i]];
        if (!sameLeftClasses(s, d, first, row)) continue;
        for (int y = t.rightBegin[d]; y < t.rightBegin[d + 1]; ++y) {
          uniteCells(s, t.rights[y], first, row);
        }
        break;
      }
    }
    from = to;
  }
}

}  // namespace

ChasedTableau chaseCells(const Source& source) {
  CellChase s;
  s.table = &source.dependencies;
  const DependencyTable& t = source.dependencies;
  s.rows = static_cast<int>(source.componentBegin.size()) - 1;
  const int columns = static_cast<int>(source.index.names.size());
  const std::size_t cells = static_cast<std::size_t>(s.rows) * columns;
  if (cells > static_cast<std::size_t>(INT32_MAX)) {
    throw std::length_error("tableau too large to chase whole");
  }
  s.words = (s.rows + 63) / 64;
  s.parent.assign(cells, -1);
  s.next.resize(cells);
  for (std::size_t n = 0; n < cells; ++n) s.next[n] = static_cast<int>(n);
  s.holdsA.assign(cells, 0);
  s.alive.assign(static_cast<std::size_t>(columns) * s.words, 0);
  s.inA.assign(static_cast<std::size_t>(columns) * s.words, 0);
  s.changed.assign(static_cast<std::size_t>(columns), 0);
  // The a cells of each column are one class from the start.
  std::vector<int> firstA(static_cast<std::size_t>(columns), -1);
  for (int r = 0; r < s.rows; ++r) {
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      const int c = source.componentNames[i];
      s.holdsA[c * s.rows + r] = 1;
      setBit(s.inA, static_cast<std::size_t>(c) * s.words, r);
      if (firstA[c] < 0) {
        firstA[c] = r;
      } else {
        uniteCells(s, c, firstA[c], r);
      }
    }
  }
  for (const int c : s.changedColumns) s.changed[c] = 0;
  s.changedColumns.clear();
  // Round after round: every dependency first, then those whose left side
  // holds a column merged since; a dependency whose left side saw no merge
  // since it last ran has nothing new to equate.
  const int dependencyCount = static_cast<int>(t.leftBegin.size()) - 1;
  std::vector<int> queue(static_cast<std::size_t>(dependencyCount));
  for (int d = 0; d < dependencyCount; ++d) queue[d] = d;
  std::vector<int> queued(static_cast<std::size_t>(dependencyCount), 0);
  for (int round = 1; !queue.empty(); ++round) {
    for (const int d : queue) applyCells(s, d);
    queue.clear();
    for (const int c : s.changedColumns) {
      s.changed[c] = 0;
      for (int u = t.userBegin[c]; u < t.userBegin[c + 1]; ++u) {
        const int d = t.users[u];
        if (queued[d] != round) {
          queued[d] = round;
          queue.push_back(d);
        }
      }
    }
    s.changedColumns.clear();
  }
  // The symbols: a where the class holds a, else the lowest row's b.
  ChasedTableau tableau;
  std::vector<int> lowest(cells, s.rows);
  for (std::size_t n = 0; n < cells; ++n) {
    int& low = lowest[findCell(s, static_cast<int>(n))];
    low = std::min(low, static_cast<int>(n % s.rows));
  }
  std::vector<int> aCells(static_cast<std::size_t>(s.rows), 0);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < s.rows; ++r) {
      const int n = c * s.rows + r;
      const int root = findCell(s, n);
      if (s.holdsA[root]) ++aCells[r];
      if (s.parent[root] == -1 || componentHolds(source, r, c)) continue;
      tableau.equated.push_back({r, c, s.holdsA[root] ? 0 : lowest[root] + 1});
    }
  }
  for (int r = 0; r < s.rows && tableau.allA < 0; ++r) {
    if (aCells[r] == columns) tableau.allA = r;
  }
  return tableau;
}

}  // namespace fdkeeper
