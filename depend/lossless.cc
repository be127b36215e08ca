#include "depend/lossless.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"

// The bound of chaseSource. Setting up costs O(s): the rows holding each name
// (a counting sort) and one node per column for its cells that hold a. A cell
// is looked up by a binary search in its row's component and, outside it, in
// a hash table of the equated cells. Each class of a column is a union-find
// tree merged by size with a circular list of its cells. A merge walks the
// smaller class: a cell there is an equated one, or one of the a cells of the
// column, which are fewer than the equated cells of the larger class (the
// only class of the column holding a is theirs), so a merge costs O(m) in
// all, and each cell is walked at most log R times, as its class at least
// doubles each time. Each walk files the cell's row again for the
// dependencies whose left side holds the column: at most u names looked up.
// The first filing visits, for each dependency, the rows holding its left
// side's rarest name: p rows, w names each. Every match asks for at most w
// merges. So O(s + p * w + m * u * log R) expected time; memory holds the
// source's index, the equated cells, and at most one filed row per pair.
//
// With stopAtAllA, directAllA runs first: its rows' closures stop once
// their work passes 4s, and one row's closure costs at most O(s) more, so
// O(s) in all; cutting a right side down, once per dependency, looks at the
// rows holding the left side's rarest name, w binary searches each, which
// the first filing of the chase visits too. Memory O(s).

namespace fdkeeper {

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDULL;
}

// Returns the slot of a cell in a table of 2^bits slots: the high bits of a
// Fibonacci product, which spread the near numbers of a column's rows.
std::size_t cellHash(int row, int column, int bits) {
  const std::uint64_t key = (static_cast<std::uint64_t>(column) << 32) |
                            static_cast<std::uint32_t>(row);
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

// Where the equated cells are (by position in the chase's list): a hash table
// over them, and for a column where they are many (an eighth of the rows), an
// array by row, one read instead of a probe. The chase on the staircases
// equates half the tableau, where the hash table alone costs five times more.
struct CellIndex {
  std::vector<int> slots;  // open addressing: position + 1, 0 free
  int bits = 0;
  std::size_t hashed = 0;
  std::vector<std::vector<int>> byRow;  // per column: none, or -1 or position
  std::vector<int> count, last;  // per column: equated cells, the last one
  std::vector<int> before;       // per position: the column's cell before
};

void hashCell(CellIndex& x, const std::vector<ChasedTableau::Cell>& equated,
              int position) {
  const std::size_t mask = x.slots.size() - 1;
  const ChasedTableau::Cell& cell = equated[position];
  std::size_t i = cellHash(cell.row, cell.column, x.bits);
  while (x.slots[i] != 0) i = (i + 1) & mask;
  x.slots[i] = position + 1;
}

// Returns the position of the equated cell, or -1.
int findCell(const CellIndex& x,
             const std::vector<ChasedTableau::Cell>& equated, int row,
             int column) {
  if (!x.byRow[column].empty()) return x.byRow[column][row];
  if (x.slots.empty()) return -1;
  const std::size_t mask = x.slots.size() - 1;
  for (std::size_t i = cellHash(row, column, x.bits); x.slots[i] != 0;
       i = (i + 1) & mask) {
    const ChasedTableau::Cell& cell = equated[x.slots[i] - 1];
    if (cell.row == row && cell.column == column) return x.slots[i] - 1;
  }
  return -1;
}

// Indexes the cell last added to equated.
void indexCell(CellIndex& x, const std::vector<ChasedTableau::Cell>& equated,
               int rows) {
  const int position = static_cast<int>(equated.size()) - 1;
  const ChasedTableau::Cell& cell = equated.back();
  x.before.push_back(x.last[cell.column]);
  x.last[cell.column] = position;
  std::vector<int>& byRow = x.byRow[cell.column];
  if (!byRow.empty()) {
    byRow[cell.row] = position;
    return;
  }
  if (8 * ++x.count[cell.column] >= rows && rows >= 64) {
    byRow.assign(static_cast<std::size_t>(rows), -1);
    for (int p = position; p >= 0; p = x.before[p]) byRow[equated[p].row] = p;
    return;
  }
  ++x.hashed;
  if (2 * x.hashed > x.slots.size()) {
    x.bits = std::max(x.bits + 1, 6);
    x.slots.assign(std::size_t{1} << x.bits, 0);
    for (int p = 0; p <= position; ++p) {
      if (x.byRow[equated[p].column].empty()) hashCell(x, equated, p);
    }
  } else {
    hashCell(x, equated, position);
  }
}

// For each dependency, the rows filed under a hash of their left-side classes
// (open addressing; an entry is the dependency in the high half and the row
// in the low half). Every entry's tuple of classes is live: a row's entry goes
// when its tuple changes, and no two entries of one dependency share one.
struct FiledRows {
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};
  static constexpr std::uint64_t kGone = kFree - 1;
  struct Slot {
    std::uint64_t key = 0, entry = kFree;
  };
  std::vector<Slot> slots;
  std::size_t live = 0, taken = 0;  // entries, and entries and gone ones
};

std::uint64_t entryOf(int d, int row) {
  return (static_cast<std::uint64_t>(d) << 32) |
         static_cast<std::uint32_t>(row);
}

void refile(FiledRows& f, std::size_t capacity) {
  std::vector<FiledRows::Slot> old(capacity);
  old.swap(f.slots);
  const std::size_t mask = capacity - 1;
  for (const FiledRows::Slot& slot : old) {
    if (slot.entry >= FiledRows::kGone) continue;
    std::size_t i = slot.key & mask;
    while (f.slots[i].entry != FiledRows::kFree) i = (i + 1) & mask;
    f.slots[i] = slot;
  }
  f.taken = f.live;
}

void file(FiledRows& f, std::uint64_t key, std::uint64_t entry) {
  if (2 * (f.taken + 1) > f.slots.size()) {
    std::size_t capacity = 64;
    while (capacity < 4 * (f.live + 1)) capacity *= 2;
    refile(f, capacity);
  }
  const std::size_t mask = f.slots.size() - 1;
  std::size_t i = key & mask;
  while (f.slots[i].entry < FiledRows::kGone) i = (i + 1) & mask;
  if (f.slots[i].entry == FiledRows::kFree) ++f.taken;
  f.slots[i] = {key, entry};
  ++f.live;
}

// Returns the first entry under key that accepts, or kFree.
template <typename Accept>
std::uint64_t findFiled(const FiledRows& f, std::uint64_t key,
                        const Accept& accept) {
  if (f.slots.empty()) return FiledRows::kFree;
  const std::size_t mask = f.slots.size() - 1;
  for (std::size_t i = key & mask; f.slots[i].entry != FiledRows::kFree;
       i = (i + 1) & mask) {
    const FiledRows::Slot& slot = f.slots[i];
    if (slot.key == key && slot.entry < FiledRows::kGone &&
        accept(slot.entry)) {
      return slot.entry;
    }
  }
  return FiledRows::kFree;
}

void unfile(FiledRows& f, std::uint64_t key, std::uint64_t entry) {
  if (f.slots.empty()) return;
  const std::size_t mask = f.slots.size() - 1;
  for (std::size_t i = key & mask; f.slots[i].entry != FiledRows::kFree;
       i = (i + 1) & mask) {
    if (f.slots[i].key == key && f.slots[i].entry == entry) {
      f.slots[i].entry = FiledRows::kGone;
      --f.live;
      return;
    }
  }
}

// The union-find nodes of the chase, parent and next of each, stored so that
// zero means a cell alone: parent + 1 (a root holds minus its class's size)
// and next minus the node. The dense cells are then pages that calloc maps
// untouched, and cost only the pages the chase reaches: the chain equates one
// row's cells in 2,000 columns of 2,000 rows, where filling a block of nodes
// for each column it reached cost nine tenths of its time.
class Nodes {
 public:
  Nodes() = default;
  Nodes(const Nodes&) = delete;
  Nodes& operator=(const Nodes&) = delete;
  ~Nodes() {
    std::free(up_);
    std::free(on_);
  }
  std::size_t size() const { return size_; }
  int parent(int n) const { return up_[n] - 1; }
  void setParent(int n, int value) { up_[n] = value + 1; }
  int next(int n) const { return n + on_[n]; }
  void setNext(int n, int value) { on_[n] = value - n; }
  // Room for count nodes; reserved at once, the pages stay untouched.
  void reserve(std::size_t count) {
    if (count <= capacity_) return;
    up_ = grown(up_, count);
    on_ = grown(on_, count);
    capacity_ = count;
  }
  // Adds count nodes, each a cell alone.
  void add(std::size_t count) {
    if (size_ + count > capacity_) {
      reserve(std::max(size_ + count, 2 * capacity_));
    }
    size_ += count;
  }
  // The next fields, free for any use once the lists are done with.
  int* scratch() { return on_; }

 private:
  int* grown(int* data, std::size_t count) const {
    void* more = data == nullptr ? std::calloc(count, sizeof(int))
                                 : std::realloc(data, count * sizeof(int));
    if (more == nullptr) throw std::bad_alloc();
    int* ints = static_cast<int*>(more);
    if (data != nullptr) {
      std::memset(ints + capacity_, 0, (count - capacity_) * sizeof(int));
    }
    return ints;
  }
  int* up_ = nullptr;
  int* on_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

// The tableau while it is chased. Its cells are named by handles: a node
// number, or ~i for the i-th entry of aRows when that is not the first row of
// its column. Node c (c below columns) is the first cell of column c that
// holds a, the root of that column's class of a cells from the start, which
// the other a cells of the column join with no node of their own: their
// parent is node c and the next cell of their class's list is the entry
// before theirs, never changed, as only roots' links change. Node columns + i
// is the i-th equated cell. Two cells hold the same symbol exactly when they
// are in one class.
struct ChaseState {
  const Source* source = nullptr;
  const DependencyTable* table = nullptr;
  int rows = 0, columns = 0;
  std::vector<int> aBegin, aRows;  // per column, the rows holding it
  Nodes nodes;  // each class a tree and its cells as a circular list
  // With dense, every cell of a column on some right side has a node from the
  // start, row by row: the cell has node columns + row * width + slot, and
  // equated stays empty until the end. A row's cells share pages, so the
  // chain, which equates one row's cells, touches few of them.
  bool dense = false;
  int width = 0;                // the columns with a slot
  std::vector<int> slot;        // per column: its slot, or -1
  std::vector<int> slotColumn;  // per slot: its column
  std::vector<ChasedTableau::Cell> equated;
  CellIndex cells;
  FiledRows filed;
  struct Pending {
    int column, row, other, because;
  };
  std::vector<Pending> pending;  // cells to make equal, and who asks
  std::vector<char> used;        // per dependency: has equated symbols
  std::vector<int> applied;      // the dependencies used, in order
  std::vector<int> moved;        // scratch: a class's rows
  std::vector<int> roots;        // scratch: a row's left-side classes
  // With stopAtAllA: per row, its cells that hold a, and the first row that
  // came to hold a in every column, which ends the chase.
  bool stopAtAllA = false;
  std::vector<int> aCells;
  int allA = -1;
};

int find(ChaseState& s, int node) {
  Nodes& n = s.nodes;
  while (n.parent(node) >= 0) {
    const int up = n.parent(node);
    if (n.parent(up) >= 0) n.setParent(node, n.parent(up));
    node = up;
  }
  return node;
}

// Returns the node of the cell's class before any find: node column for a
// cell that holds a, the equated cell's node, or -1 for a cell alone.
int nodeOf(const ChaseState& s, int row, int column) {
  if (componentHolds(*s.source, row, column)) return column;
  if (s.dense) {
    const int b = s.slot[column];
    return b < 0 ? -1 : s.columns + row * s.width + b;
  }
  const int at = findCell(s.cells, s.equated, row, column);
  return at < 0 ? -1 : s.columns + at;
}

int rowOf(const ChaseState& s, int handle) {
  if (handle < 0) return s.aRows[~handle];
  if (handle < s.columns) return s.aRows[s.aBegin[handle]];
  if (s.dense) return (handle - s.columns) / s.width;
  return s.equated[handle - s.columns].row;
}

int nextOf(const ChaseState& s, int handle, int column) {
  if (handle >= 0) return s.nodes.next(handle);
  const int before = ~handle - 1;
  return before == s.aBegin[column] ? column : ~before;
}

// Makes a node for a cell alone in its class, which the chase now equates
// (never dense, where every cell it can equate has one).
int addCell(ChaseState& s, int row, int column) {
  const int node = s.columns + static_cast<int>(s.equated.size());
  s.equated.push_back({row, column, 0});
  s.nodes.add(1);
  indexCell(s.cells, s.equated, s.rows);
  return node;
}

// Returns false when the row cannot agree with another on the left side of
// d, as one of its cells there is alone in its class; otherwise sets key to a
// hash of d and the row's classes there, which stay in s.roots.
bool keyOf(ChaseState& s, int d, int row, std::uint64_t& key) {
  key = mix(0, static_cast<std::uint64_t>(d));
  const DependencyTable& t = *s.table;
  s.roots.clear();
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    const int node = nodeOf(s, row, t.lefts[i]);
    if (node < 0) return false;
    const int root = find(s, node);
    if (s.nodes.parent(root) == -1) return false;
    key = mix(key, static_cast<std::uint64_t>(root));
    s.roots.push_back(root);
  }
  return true;
}

// Tells whether a filed row has the classes of the latest keyOf on the left
// side of d: its cells there are in classes, never alone.
bool agree(ChaseState& s, int d, int other) {
  const DependencyTable& t = *s.table;
  for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
    if (find(s, nodeOf(s, other, t.lefts[i])) != s.roots[i - t.leftBegin[d]]) {
      return false;
    }
  }
  return true;
}

void forget(ChaseState& s, int d, int row) {
  std::uint64_t key = 0;
  if (keyOf(s, d, row, key)) unfile(s.filed, key, entryOf(d, row));
}

// Files the row under its left-side tuple for d, or, when a row with the same
// tuple is filed, asks for the two to be made equal on the right side of d.
// A row that cannot agree with any other is not filed.
void probe(ChaseState& s, int d, int row) {
  std::uint64_t key = 0;
  if (!keyOf(s, d, row, key)) return;
  const std::uint64_t match = findFiled(s.filed, key, [&](std::uint64_t e) {
    return static_cast<int>(e >> 32) == d &&
           agree(s, d, static_cast<int>(e & 0xFFFFFFFFU));
  });
  if (match == FiledRows::kFree) {
    file(s.filed, key, entryOf(d, row));
    return;
  }
  const int other = static_cast<int>(match & 0xFFFFFFFFU);
  if (other == row) return;  // filed already, since a merge: nothing new
  const DependencyTable& t = *s.table;
  for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
    s.pending.push_back({t.rights[i], row, other, d});
  }
}

// Tells whether the class of the root holds the a cells of its column.
bool holdsA(ChaseState& s, int root, int column) {
  return s.aBegin[column + 1] > s.aBegin[column] && find(s, column) == root;
}

// Counts the cells of a class of b symbols that is about to hold a: each cell
// turns a once, so the counts cost what the chase equates.
void countA(ChaseState& s, int root, int column) {
  int cell = root;
  do {
    const int row = rowOf(s, cell);
    if (++s.aCells[row] == s.columns && s.allA < 0) s.allA = row;
    cell = nextOf(s, cell, column);
  } while (cell != root);
}

// Merges the classes of two cells of one column; the rows of the smaller class
// then hold new symbols there, so they are filed again for every dependency
// whose left side holds the column.
bool unite(ChaseState& s, int column, int row, int other) {
  int a = nodeOf(s, row, column);
  if (a < 0) a = addCell(s, row, column);
  int b = nodeOf(s, other, column);
  if (b < 0) b = addCell(s, other, column);
  int big = find(s, a);
  int small = find(s, b);
  if (big == small) return false;
  Nodes& n = s.nodes;
  if (n.parent(big) > n.parent(small)) std::swap(big, small);
  const bool bigWasAlone = n.parent(big) == -1;
  // A cell alone in its class kept its row out of every table.
  const bool smallWasAlone = n.parent(small) == -1;

  s.moved.clear();
  int cell = small;
  do {
    s.moved.push_back(rowOf(s, cell));
    cell = nextOf(s, cell, column);
  } while (cell != small);
  const DependencyTable& t = *s.table;
  const int usersBegin = t.userBegin[column];
  const int usersEnd = t.userBegin[column + 1];
  for (int u = usersBegin; u < usersEnd && !smallWasAlone; ++u) {
    for (int r : s.moved) forget(s, t.users[u], r);
  }

  if (s.stopAtAllA) {
    const bool bigHoldsA = holdsA(s, big, column);
    if (bigHoldsA != holdsA(s, small, column)) {
      countA(s, bigHoldsA ? small : big, column);
    }
  }
  n.setParent(big, n.parent(big) + n.parent(small));
  n.setParent(small, big);
  const int afterBig = n.next(big);
  n.setNext(big, n.next(small));
  n.setNext(small, afterBig);

  if (bigWasAlone) s.moved.push_back(rowOf(s, big));
  for (int u = usersBegin; u < usersEnd; ++u) {
    for (int r : s.moved) probe(s, t.users[u], r);
  }
  return true;
}

void drain(ChaseState& s) {
  while (!s.pending.empty() && s.allA < 0) {
    const ChaseState::Pending p = s.pending.back();
    s.pending.pop_back();
    if (unite(s, p.column, p.row, p.other) && !s.used[p.because]) {
      s.used[p.because] = 1;
      s.applied.push_back(p.because);
    }
  }
}

void setUp(ChaseState& s, const Source& source, std::size_t denseCells) {
  s.source = &source;
  s.table = &source.dependencies;
  s.rows = static_cast<int>(source.componentBegin.size()) - 1;
  s.columns = static_cast<int>(source.index.names.size());
  indexByKey(source.index.names.size(), source.componentBegin,
             source.componentNames, s.aBegin, s.aRows);
  s.equated.clear();
  // Only a column on some right side ever has a cell equated (unite's
  // columns all come from right sides), so the dense cells are those of
  // these columns, not of every name: the staircase with unused names
  // (stairu) is 18 times wider than the columns it equates.
  s.slot.assign(s.columns, -1);
  for (const int c : source.dependencies.rights) {
    if (s.slot[c] < 0) {
      s.slot[c] = static_cast<int>(s.slotColumn.size());
      s.slotColumn.push_back(c);
    }
  }
  s.width = static_cast<int>(s.slotColumn.size());
  const std::size_t cells =
      static_cast<std::size_t>(s.rows) * s.slotColumn.size();
  s.dense = cells <= denseCells;
  // Every dense cell is a node alone from the start, on pages not touched
  // until the chase reaches them.
  s.nodes.add(static_cast<std::size_t>(s.columns) + (s.dense ? cells : 0));
  for (int c = 0; c < s.columns; ++c) {
    const int holders = s.aBegin[c + 1] - s.aBegin[c];
    // No cell of a name in no component.
    s.nodes.setParent(c, -std::max(holders, 1));
    s.nodes.setNext(c, holders >= 2 ? ~(s.aBegin[c + 1] - 1) : c);
  }
  s.used.assign(source.dependencies.leftBegin.size() - 1, 0);
  s.cells.byRow.resize(s.columns);
  s.cells.count.assign(s.columns, 0);
  s.cells.last.assign(s.columns, -1);
}

// Files every row that can agree with another on a left side: one with a in
// every column of it, or any row when the left side is empty. Each row whose
// cells there change later is filed again then. With drainEach, the chase
// runs after each dependency, so that the cells to make equal wait for one
// dependency at a time, not for all (on mined, 14 MB); the tableau is the
// same, though the dependencies may come in another order of first use.
void fileRows(ChaseState& s, bool drainEach) {
  const DependencyTable& t = *s.table;
  const int dependencyCount = static_cast<int>(t.leftBegin.size()) - 1;
  for (int d = 0; d < dependencyCount; ++d) {
    const int begin = t.leftBegin[d];
    const int end = t.leftBegin[d + 1];
    if (begin == end) {
      for (int r = 0; r < s.rows; ++r) probe(s, d, r);
      if (drainEach) drain(s);
      continue;
    }
    // The column whose a cells are fewest, the first of them on a tie.
    const auto holders = [&](int c) { return s.aBegin[c + 1] - s.aBegin[c]; };
    int fewest = -1;
    for (int i = begin; i < end; ++i) {
      const int c = t.lefts[i];
      if (holders(c) == 0) {
        fewest = -1;
        break;
      }
      if (fewest < 0 || holders(c) < holders(fewest)) fewest = c;
    }
    if (fewest < 0 || holders(fewest) == 1) continue;
    // In the order of the column's list before any merge: its first row,
    // then the others from the last.
    const int first = s.aBegin[fewest];
    probe(s, d, s.aRows[first]);
    for (int i = s.aBegin[fewest + 1] - 1; i > first; --i) {
      probe(s, d, s.aRows[i]);
    }
    if (drainEach) drain(s);
  }
}

// Gives every equated cell its symbol: 0 when its class holds a, else the
// lowest row's b. Dense, the equated cells are those a merge reached.
void settleSymbols(ChaseState& s) {
  if (s.dense) {
    for (std::size_t n = s.columns; n < s.nodes.size(); ++n) {
      if (s.nodes.parent(static_cast<int>(n)) == -1) continue;
      const int cell = static_cast<int>(n) - s.columns;
      s.equated.push_back({cell / s.width, s.slotColumn[cell % s.width], 0});
    }
  }
  const auto nodeAt = [&](const ChasedTableau::Cell& cell, std::size_t i) {
    return s.dense ? s.columns + cell.row * s.width + s.slot[cell.column]
                   : s.columns + static_cast<int>(i);
  };
  int* lowest = s.nodes.scratch();  // per root; the lists are done with
  for (std::size_t i = 0; i < s.equated.size(); ++i) {
    lowest[find(s, nodeAt(s.equated[i], i))] = s.rows;
  }
  for (std::size_t i = 0; i < s.equated.size(); ++i) {
    int& low = lowest[find(s, nodeAt(s.equated[i], i))];
    low = std::min(low, s.equated[i].row);
  }
  for (std::size_t i = 0; i < s.equated.size(); ++i) {
    ChasedTableau::Cell& cell = s.equated[i];
    const int root = find(s, nodeAt(cell, i));
    cell.symbol = holdsA(s, root, cell.column) ? 0 : lowest[root] + 1;
  }
}

// Returns the rows that may turn all a, ascending. A cell of a name on no
// right side
// never changes, so such a row holds every such name. And a lossless join
// has a component whose closure is every name (else the rows that agree with
// the all-a row exactly on each component's closure satisfy the dependencies
// and lose it); with no empty left side, a closure reaches a linked part of
// the names only through a name of the start in it, so such a row meets
// every part. The staircase with unused names (stairu) gives each row names
// of its own, and the copies (copies-4096) keep each row within one copy:
// both are lossy with no chase. O(s).
std::vector<int> rowsThatMayTurnAllA(const Source& source) {
  const DependencyTable& t = source.dependencies;
  const std::size_t names = source.index.names.size();
  std::vector<char> onRight(names, 0);
  for (const int c : t.rights) onRight[c] = 1;
  std::size_t fixed = 0;
  for (const char right : onRight) fixed += right == 0 ? 1 : 0;
  const bool byParts = t.unconditional.empty();
  std::vector<int> part;
  std::size_t parts = 0;
  if (byParts) {
    part = linkedParts(t, names);
    for (std::size_t n = 0; n < names; ++n) {
      parts += part[n] == static_cast<int>(n) ? 1 : 0;
    }
  }
  std::vector<int> metBy(names, -1);  // per part: the last row meeting it
  const int rows = static_cast<int>(source.componentBegin.size()) - 1;
  std::vector<int> may;
  for (int r = 0; r < rows; ++r) {
    std::size_t held = 0, met = 0;
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      const int n = source.componentNames[i];
      held += onRight[n] == 0 ? 1 : 0;
      if (byParts && metBy[part[n]] != r) {
        metBy[part[n]] = r;
        ++met;
      }
    }
    if (held == fixed && (!byParts || met == parts)) may.push_back(r);
  }
  return may;
}

// A row turns all a, before any other row changes, as the chase applies
// the dependencies that this attempt lists: the row holds a in every name of
// a dependency's left side, so it agrees there with each component that
// holds that left side, and takes a in each name of the right side that one
// of them holds. This is the closure of the row's component under the
// dependencies cut down to those names, each of which chasing in the order
// found makes a in the row again, pass after pass. The rows that may turn
// all a (rowsThatMayTurnAllA) are tried in order while the closures' work
// stays within a few times the source; returns the first row that turns all
// a, or -1 (the full chase then decides). On the staircases the first row
// climbs the stair alone, where the chase equated half the tableau before it
// (stair-2048: 2 million merges); with the names numbered the other way the
// row that climbs it comes last, and the rows before it, none of which holds
// both names on no right side, spent the work on climbs of their own
// (stair-2048 so numbered: 0.47 s and 37 MB, 0.02 s and 3 MB tried alone).
int directAllA(const Source& source, const std::vector<int>& aBegin,
               const std::vector<int>& aRows, const std::vector<int>& may,
               std::vector<int>& applied) {
  const DependencyTable& t = source.dependencies;
  const int columns = static_cast<int>(source.index.names.size());
  const int count = static_cast<int>(t.leftBegin.size()) - 1;
  // The right side of each dependency cut down, made when it first fires:
  // given[givenBegin[d] .. givenEnd[d]).
  std::vector<int> givenBegin(count, -1), givenEnd(count, -1), given;
  std::vector<char> mark(static_cast<std::size_t>(columns), 0);
  const auto cut = [&](int d) {
    if (givenBegin[d] >= 0) return;
    givenBegin[d] = static_cast<int>(given.size());
    const int begin = t.leftBegin[d], end = t.leftBegin[d + 1];
    int rarest = -1;
    for (int i = begin; i < end; ++i) {
      const int c = t.lefts[i];
      if (rarest < 0 ||
          aBegin[c + 1] - aBegin[c] < aBegin[rarest + 1] - aBegin[rarest]) {
        rarest = c;
      }
    }
    for (int y = t.rightBegin[d]; y < t.rightBegin[d + 1]; ++y) {
      const int c = t.rights[y];
      if (mark[c] != 0) continue;
      bool held = false;
      if (rarest < 0) {
        held = aBegin[c + 1] > aBegin[c];
      } else {
        for (int k = aBegin[rarest]; k < aBegin[rarest + 1] && !held; ++k) {
          const int r = aRows[k];
          bool whole = componentHolds(source, r, c);
          for (int i = begin; i < end && whole; ++i) {
            whole = componentHolds(source, r, t.lefts[i]);
          }
          held = whole;
        }
      }
      if (held) {
        mark[c] = 1;
        given.push_back(c);
      }
    }
    givenEnd[d] = static_cast<int>(given.size());
    for (int i = givenBegin[d]; i < givenEnd[d]; ++i) mark[given[i]] = 0;
  };
  // Work counts the names taken, tried and counted down: each row's
  // attempt costs its work, so all of them stay within O(s).
  const std::size_t budget =
      4 * (static_cast<std::size_t>(columns) + t.lefts.size() +
           t.rights.size() + source.componentNames.size());
  std::size_t work = 0;
  std::vector<int> missing(count);
  std::vector<unsigned> held(static_cast<std::size_t>(columns), 0);
  std::vector<int> taken;
  for (std::size_t k = 0; k < may.size() && work <= budget; ++k) {
    const int r = may[k];
    const auto stamp = static_cast<unsigned>(r) + 1;
    for (int d = 0; d < count; ++d) {
      missing[d] = t.leftBegin[d + 1] - t.leftBegin[d];
    }
    work += static_cast<std::size_t>(count);
    taken.clear();
    applied.clear();
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      held[source.componentNames[i]] = stamp;
      taken.push_back(source.componentNames[i]);
    }
    work += taken.size();
    const auto fire = [&](int d) {
      cut(d);
      work += static_cast<std::size_t>(givenEnd[d] - givenBegin[d]);
      bool added = false;
      for (int i = givenBegin[d]; i < givenEnd[d]; ++i) {
        if (held[given[i]] == stamp) continue;
        held[given[i]] = stamp;
        taken.push_back(given[i]);
        added = true;
      }
      if (added) applied.push_back(d);
    };
    for (const int d : t.unconditional) fire(d);
    for (std::size_t next = 0; next < taken.size() && work <= budget &&
                               taken.size() < static_cast<std::size_t>(columns);
         ++next) {
      const int c = taken[next];
      ++work;
      for (int u = t.userBegin[c]; u < t.userBegin[c + 1]; ++u) {
        ++work;
        const int d = t.users[u];
        if (--missing[d] == 0) fire(d);
      }
    }
    if (taken.size() == static_cast<std::size_t>(columns)) return r;
  }
  applied.clear();
  return -1;
}

}  // namespace

ChasedTableau chaseSource(const Source& source, bool stopAtAllA,
                          std::size_t denseCells) {
  std::vector<int> may;
  if (stopAtAllA) {
    may = rowsThatMayTurnAllA(source);
    if (may.empty()) return ChasedTableau();
  }
  ChaseState s;
  setUp(s, source, denseCells);
  std::vector<int> aCells(static_cast<std::size_t>(s.rows));
  for (int r = 0; r < s.rows; ++r) {
    aCells[r] = source.componentBegin[r + 1] - source.componentBegin[r];
    if (aCells[r] == s.columns && s.allA < 0) s.allA = r;
  }
  ChasedTableau tableau;
  if (stopAtAllA) {
    s.stopAtAllA = true;
    s.aCells = aCells;
    if (s.allA >= 0) {
      tableau.allA = s.allA;
      return tableau;
    }
    tableau.allA = directAllA(source, s.aBegin, s.aRows, may, tableau.applied);
    if (tableau.allA >= 0) return tableau;
  } else {
    s.allA = -1;
  }
  // Past the display limit the order of first use is shown; it stays that of
  // filing every row first.
  fileRows(s, !stopAtAllA);
  drain(s);
  tableau.applied = std::move(s.applied);
  if (stopAtAllA) {
    tableau.allA = s.allA;
    return tableau;
  }
  settleSymbols(s);
  for (const ChasedTableau::Cell& cell : s.equated) {
    if (cell.symbol == 0) ++aCells[cell.row];
  }
  for (int r = 0; r < s.rows && tableau.allA < 0; ++r) {
    if (aCells[r] == s.columns) tableau.allA = r;
  }
  tableau.equated = std::move(s.equated);
  return tableau;
}

Tableau chase(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  const Source source = numberSource(decomposition, dependencies);
  const ChasedTableau chased = chaseSource(source);
  Tableau tableau;
  tableau.columns = source.index.names;
  tableau.rows.assign(decomposition.begin(), decomposition.end());
  const std::size_t rows = tableau.rows.size();
  if (rows * tableau.columns.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw std::length_error("tableau too large to show");
  }
  tableau.cells.resize(rows * tableau.columns.size());
  for (std::size_t i = 0; i < tableau.cells.size(); ++i) {
    tableau.cells[i] = static_cast<int>(i % rows) + 1;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      tableau.cells[source.componentNames[i] * rows + r] = 0;
    }
  }
  for (const ChasedTableau::Cell& cell : chased.equated) {
    tableau.cells[static_cast<std::size_t>(cell.column) * rows + cell.row] =
        cell.symbol;
  }
  tableau.allA = chased.allA;
  std::vector<const Dependency*> inOrder;
  for (const Dependency& dependency : dependencies) {
    inOrder.push_back(&dependency);
  }
  for (int d : chased.applied) tableau.applied.push_back(*inOrder[d]);
  return tableau;
}

bool losslessJoin(const Decomposition& decomposition,
                  const DependencySet& dependencies) {
  return chaseSource(numberSource(decomposition, dependencies)).allA >= 0;
}

}  // namespace fdkeeper
