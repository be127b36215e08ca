#include "depend/lossless.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"

namespace fdkeeper {

namespace {

// The tableau while it is chased. Cell (row r, column c) is node c * rows + r
// of a union-find forest per column; two cells hold the same symbol exactly
// when they are in one class. A root's parent is minus its class's size. The
// symbols themselves are settled only once the chase is over.
struct ChaseState {
  int rows = 0;
  DependencyTable table;
  std::vector<int> parent;
  std::vector<int> next;  // the class's cells as a circular list
  // For each dependency, one row per tuple of left-side classes that its rows
  // hold, keyed by a hash of the dependency and the tuple; the value is the
  // dependency in the high half and the row in the low half. Every entry's
  // tuple is live: a row's entry goes when its tuple changes.
  std::unordered_multimap<std::uint64_t, std::uint64_t> keys;
  std::vector<std::pair<int, int>> pending;  // cells to make equal
  std::vector<int> because;  // per pending pair: the dependency asking
  std::vector<char> used;    // per dependency: has equated symbols
  std::vector<int> applied;  // the dependencies used, in order
  std::vector<int> moved;    // scratch: a class's cells
};

int find(ChaseState& s, int cell) {
  while (s.parent[cell] >= 0) {
    const int up = s.parent[cell];
    if (s.parent[up] >= 0) s.parent[cell] = s.parent[up];
    cell = up;
  }
  return cell;
}

int cellOf(const ChaseState& s, int column, int row) {
  return column * s.rows + row;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDULL;
}

// Returns false when the row cannot agree with another on the left side of
// d, as one of its cells there is alone in its class; otherwise sets key to a
// hash of d and the row's classes there.
bool keyOf(ChaseState& s, int d, int row, std::uint64_t& key) {
  key = mix(0, static_cast<std::uint64_t>(d));
  for (int i = s.table.leftBegin[d]; i < s.table.leftBegin[d + 1]; ++i) {
    const int root = find(s, cellOf(s, s.table.lefts[i], row));
    if (s.parent[root] == -1) return false;
    key = mix(key, static_cast<std::uint64_t>(root));
  }
  return true;
}

bool agree(ChaseState& s, int d, int row, int other) {
  for (int i = s.table.leftBegin[d]; i < s.table.leftBegin[d + 1]; ++i) {
    const int c = s.table.lefts[i];
    if (find(s, cellOf(s, c, row)) != find(s, cellOf(s, c, other))) {
      return false;
    }
  }
  return true;
}

std::uint64_t entry(int d, int row) {
  return (static_cast<std::uint64_t>(d) << 32) |
         static_cast<std::uint32_t>(row);
}

// Removes the row's entry for d, if it has one.
void forget(ChaseState& s, int d, int row) {
  std::uint64_t key = 0;
  if (!keyOf(s, d, row, key)) return;
  const auto range = s.keys.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == entry(d, row)) {
      s.keys.erase(it);
      return;
    }
  }
}

// Files the row under its left-side tuple for d, or, when a row with the same
// tuple is filed, asks for the two to be made equal on the right side of d.
// A row that cannot agree with any other is not filed.
void probe(ChaseState& s, int d, int row) {
  std::uint64_t key = 0;
  if (!keyOf(s, d, row, key)) return;
  const auto range = s.keys.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    const int dependency = static_cast<int>(it->second >> 32);
    const int other = static_cast<int>(it->second & 0xFFFFFFFFU);
    if (dependency == d && agree(s, d, row, other)) {
      for (int i = s.table.rightBegin[d]; i < s.table.rightBegin[d + 1]; ++i) {
        const int c = s.table.rights[i];
        s.pending.emplace_back(cellOf(s, c, row), cellOf(s, c, other));
        s.because.push_back(d);
      }
      return;
    }
  }
  s.keys.emplace(key, entry(d, row));
}

// Merges the classes of two cells of one column; the rows of the smaller class
// then hold new symbols there, so they are filed again for every dependency
// whose left side holds the column.
bool unite(ChaseState& s, int a, int b) {
  int big = find(s, a);
  int small = find(s, b);
  if (big == small) return false;
  if (s.parent[big] > s.parent[small]) std::swap(big, small);
  const bool bigWasAlone = s.parent[big] == -1;
  const int column = big / s.rows;

  s.moved.clear();
  int cell = small;
  do {
    s.moved.push_back(cell % s.rows);
    cell = s.next[cell];
  } while (cell != small);
  const int usersBegin = s.table.userBegin[column];
  const int usersEnd = s.table.userBegin[column + 1];
  // A cell alone in its class kept its row out of every table.
  const bool smallWasAlone = s.parent[small] == -1;
  for (int u = usersBegin; u < usersEnd && !smallWasAlone; ++u) {
    const int d = s.table.users[u];
    for (int row : s.moved) forget(s, d, row);
  }

  s.parent[big] += s.parent[small];
  s.parent[small] = big;
  std::swap(s.next[big], s.next[small]);

  if (bigWasAlone) s.moved.push_back(big % s.rows);
  for (int u = usersBegin; u < usersEnd; ++u) {
    const int d = s.table.users[u];
    for (int row : s.moved) probe(s, d, row);
  }
  return true;
}

void drain(ChaseState& s) {
  while (!s.pending.empty()) {
    const auto [a, b] = s.pending.back();
    const int d = s.because.back();
    s.pending.pop_back();
    s.because.pop_back();
    if (unite(s, a, b) && !s.used[d]) {
      s.used[d] = 1;
      s.applied.push_back(d);
    }
  }
}

// Runs the chase; returns its state and leaves in schema the numbers of
// every name and in first a cell of every column's a class, or -1.
ChaseState runChase(const Decomposition& decomposition,
                    const DependencySet& dependencies, std::vector<int>& schema,
                    std::vector<int>& first) {
  const AttributeIndex index = indexAttributes(dependencies, decomposition);
  ChaseState s;
  s.rows = static_cast<int>(decomposition.size());
  s.table = tabulate(index, dependencies);
  s.used.assign(dependencies.size(), 0);
  const std::size_t columns = index.names.size();
  const std::size_t cells = columns * decomposition.size();
  if (cells > static_cast<std::size_t>(INT32_MAX)) {
    throw std::length_error("tableau too large to chase");
  }
  s.parent.assign(cells, -1);
  s.next.resize(cells);
  for (std::size_t i = 0; i < cells; ++i) s.next[i] = static_cast<int>(i);

  // The cells holding a in a column form one class from the start.
  first.assign(columns, -1);
  int row = 0;
  for (const AttributeSet& component : decomposition) {
    std::vector<int> numbers;
    appendNumbers(index, component, numbers);
    for (int c : numbers) {
      const int cell = cellOf(s, c, row);
      if (first[c] < 0) {
        first[c] = cell;
      } else {
        const int root = first[c];
        s.parent[cell] = root;
        --s.parent[root];
        std::swap(s.next[root], s.next[cell]);
      }
    }
    ++row;
  }
  // The schema is every name of the source: a name in no component keeps a
  // column without a, so that no row becomes all a.
  for (std::size_t c = 0; c < columns; ++c) {
    schema.push_back(static_cast<int>(c));
  }

  // File every row that can agree with another on a left side: one with a in
  // every column of it, or any row when the left side is empty.
  const int dependencyCount = static_cast<int>(s.table.leftBegin.size()) - 1;
  for (int d = 0; d < dependencyCount; ++d) {
    const int begin = s.table.leftBegin[d];
    const int end = s.table.leftBegin[d + 1];
    if (begin == end) {
      for (int r = 0; r < s.rows; ++r) probe(s, d, r);
      continue;
    }
    int fewest = -1;
    for (int i = begin; i < end; ++i) {
      const int root = first[s.table.lefts[i]];
      if (root < 0) {
        fewest = -1;
        break;
      }
      if (fewest < 0 || s.parent[root] > s.parent[fewest]) fewest = root;
    }
    if (fewest < 0 || s.parent[fewest] == -1) continue;
    int cell = fewest;
    do {
      probe(s, d, cell % s.rows);
      cell = s.next[cell];
    } while (cell != fewest);
  }
  drain(s);
  return s;
}

// Replaces next, which the chase no longer needs, by the symbol of every
// cell of the schema, column after column: 0 for a, which wins in a class,
// else the lowest row's b.
std::vector<int> symbols(ChaseState& s, const std::vector<int>& schema,
                         const std::vector<int>& first) {
  const std::size_t cells = s.next.size();
  for (std::size_t i = 0; i < cells; ++i) {
    s.next[i] = find(s, static_cast<int>(i));
  }
  std::vector<int>& best = s.parent;  // per root, its class's symbol
  std::fill(best.begin(), best.end(), INT32_MAX);
  for (std::size_t c = 0; c < first.size(); ++c) {
    if (first[c] >= 0) best[s.next[first[c]]] = 0;
  }
  for (std::size_t i = 0; i < cells; ++i) {
    int& symbol = best[s.next[i]];
    symbol = std::min(symbol, static_cast<int>(i % s.rows) + 1);
  }
  std::vector<int> result = std::move(s.next);
  std::size_t to = 0;
  for (int c : schema) {
    for (int r = 0; r < s.rows; ++r) {
      result[to++] = best[result[cellOf(s, c, r)]];
    }
  }
  result.resize(to);
  return result;
}

// Returns the first row whose every cell is a, or -1.
int firstAllA(const std::vector<int>& cells, int rows) {
  std::vector<char> all(rows, 1);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] != 0) all[i % rows] = 0;
  }
  for (int r = 0; r < rows; ++r) {
    if (all[r]) return r;
  }
  return -1;
}

}  // namespace

Tableau chase(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  std::vector<int> schema;
  std::vector<int> first;
  ChaseState s = runChase(decomposition, dependencies, schema, first);
  Tableau tableau;
  tableau.rows.assign(decomposition.begin(), decomposition.end());
  tableau.columns = indexAttributes(dependencies, decomposition).names;
  tableau.cells = symbols(s, schema, first);
  tableau.allA = firstAllA(tableau.cells, s.rows);
  std::vector<const Dependency*> inOrder;
  for (const Dependency& dependency : dependencies) {
    inOrder.push_back(&dependency);
  }
  for (int d : s.applied) tableau.applied.push_back(*inOrder[d]);
  return tableau;
}

bool losslessJoin(const Decomposition& decomposition,
                  const DependencySet& dependencies) {
  std::vector<int> schema;
  std::vector<int> first;
  ChaseState s = runChase(decomposition, dependencies, schema, first);
  return firstAllA(symbols(s, schema, first), s.rows) >= 0;
}

}  // namespace fdkeeper
