// The chase and its block: textbook decompositions with published answers,
// the edges of the tableau, and thousands of seeded random inputs checked
// against the literal chase and against decisions made another way.
#include "depend/lossless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/lossless_block.h"
#include "depend/closure.h"
#include "depend/format.h"
#include "depend/set_ops.h"
#include "tests/reference/literal_chase.h"
#include "tests/reference/oracle.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

struct BlockCase {
  const char* name;
  Decomposition decomposition;
  DependencySet dependencies;
  std::string block;  // what --lossless prints
};

// Checks the printed block of each case, and that losslessJoin agrees.
template <std::size_t N>
void expectBlocks(const BlockCase (&cases)[N]) {
  for (const BlockCase& c : cases) {
    std::ostringstream out;
    writeLosslessBlock(out, c.decomposition, c.dependencies);
    EXPECT_EQ(c.block, out.str()) << c.name;
    EXPECT_EQ(c.block.rfind("lossless", 0) == 0,
              losslessJoin(c.decomposition, c.dependencies))
        << c.name;
  }
}

const char kCounterexample[] =
    "counterexample: these rows satisfy every dependency, and the row of all "
    "a lies in the join of their projections but not among them\n";

TEST(Lossless, Textbook) {
  const DependencySet abc = {{{"A"}, {"B"}}, {{"B"}, {"C"}}};
  const DependencySet empProj = {{{"Ssn"}, {"Ename"}},
                                 {{"Pnumber"}, {"Pname", "Plocation"}},
                                 {{"Ssn", "Pnumber"}, {"Hours"}}};
  const BlockCase cases[] = {
      {"Silberschatz AB, AC: lossless, not preserving",
       {{"A", "B"}, {"A", "C"}},
       abc,
       "lossless join\ncolumns {A, B, C}\n{A, B}: a a a\n{A, C}: a a a\n"
       "row 1 {A, B} is all a\n"},
      {"Silberschatz AB, BC: lossless and preserving",
       {{"A", "B"}, {"B", "C"}},
       abc,
       "lossless join\ncolumns {A, B, C}\n{A, B}: a a a\n{B, C}: b2 a a\n"
       "row 1 {A, B} is all a\n"},
      {"AB, BC under A -> B alone: B determines neither side",
       {{"A", "B"}, {"B", "C"}},
       {{{"A"}, {"B"}}},
       "lossy join\ncolumns {A, B, C}\n{A, B}: a a b1\n{B, C}: b2 a a\n" +
           std::string(kCounterexample)},
      {"Elmasri and Navathe: EMP, PROJ, WORKS_ON",
       {{"Ssn", "Ename"},
        {"Pnumber", "Pname", "Plocation"},
        {"Ssn", "Pnumber", "Hours"}},
       empProj,
       "lossless join\ncolumns {Ename, Hours, Plocation, Pname, Pnumber, Ssn}\n"
       "{Ename, Ssn}: a b1 b1 b1 b1 a\n"
       "{Hours, Pnumber, Ssn}: a a a a a a\n"
       "{Plocation, Pname, Pnumber}: b3 b3 a a a b3\n"
       "row 2 {Hours, Pnumber, Ssn} is all a\n"},
      {"Elmasri and Navathe: EMP_LOCS, EMP_PROJ1",
       {{"Ename", "Plocation"},
        {"Ssn", "Pnumber", "Hours", "Pname", "Plocation"}},
       empProj,
       "lossy join\ncolumns {Ename, Hours, Plocation, Pname, Pnumber, Ssn}\n"
       "{Ename, Plocation}: a b1 a b1 b1 b1\n"
       "{Hours, Plocation, Pname, Pnumber, Ssn}: b2 a a a a a\n" +
           std::string(kCounterexample)},
      {"Elmasri and Navathe: TEACH in BCNF",
       {{"Instructor", "Course"}, {"Instructor", "Student"}},
       {{{"Instructor"}, {"Course"}}},
       "lossless join\ncolumns {Course, Instructor, Student}\n"
       "{Course, Instructor}: a a b1\n{Instructor, Student}: a a a\n"
       "row 2 {Instructor, Student} is all a\n"},
  };
  expectBlocks(cases);
}

TEST(Lossless, Edges) {
  const BlockCase cases[] = {
      // The schema is every name of the source: D, in no component, keeps
      // a column without a, though it carries B's agreement to C.
      {"a name in no component",
       {{"A", "B"}, {"B", "C"}},
       {{{"B"}, {"D"}}, {{"D"}, {"C"}}},
       "lossy join\ncolumns {A, B, C, D}\n{A, B}: a a a b1\n"
       "{B, C}: b2 a a b1\nin no component: {D}\n"},
      {"a name of a trivial dependency only",
       {{"A", "B"}},
       {{{"E"}, {"E"}}},
       "lossy join\ncolumns {A, B, E}\n{A, B}: a a b1\n"
       "in no component: {E}\n"},
      {"an empty left side holds for every pair of rows",
       {{"A", "B"}, {"B", "C"}},
       {{{}, {"C"}}},
       "lossless join\ncolumns {A, B, C}\n{A, B}: a a a\n{B, C}: b2 a a\n"
       "row 1 {A, B} is all a\n"},
      {"the empty dependency changes nothing",
       {{"A", "B"}, {"B", "C"}},
       {Dependency{}},
       "lossy join\ncolumns {A, B, C}\n{A, B}: a a b1\n{B, C}: b2 a a\n" +
           std::string(kCounterexample)},
      {"the lower b wins",
       {{"A", "X"}, {"B", "X"}, {"C"}},
       {{{"X"}, {"C"}}},
       "lossy join\ncolumns {A, B, C, X}\n{A, X}: a b1 b1 a\n"
       "{B, X}: b2 a b1 a\n{C}: b3 b3 a b3\n" +
           std::string(kCounterexample)},
      {"the empty name",
       {{""}},
       {},
       "lossless join\ncolumns {\"\"}\n{\"\"}: a\nrow 1 {\"\"} is all a\n"},
      {"no component",
       {},
       {{{"A"}, {"B"}}},
       "lossy join\ncolumns {A, B}\nin no component: {A, B}\n"},
      {"no component and no name",
       {},
       {},
       "lossy join\ncolumns {}\n" + std::string(kCounterexample)},
  };
  expectBlocks(cases);
}

AttributeSet namesOf(const testing_support::DrawnInput& input) {
  AttributeSet names;
  for (const AttributeSet& component : input.decomposition) {
    names = Union(names, component);
  }
  for (const auto& [left, right] : input.dependencies) {
    names = Union(names, Union(left, right));
  }
  return names;
}

// The engine's tableau restricted to the schema, row by row.
std::vector<std::vector<int>> byRow(const Tableau& tableau) {
  std::vector<std::vector<int>> rows(tableau.rows.size());
  for (std::size_t i = 0; i < tableau.cells.size(); ++i) {
    rows[i % rows.size()].push_back(tableau.cells[i]);
  }
  return rows;
}

// The tableau of chaseCells, filled out as chase fills chaseSource's.
std::vector<int> wholeCells(const Source& source, const ChasedTableau& chased) {
  const std::size_t rows = source.componentBegin.size() - 1;
  std::vector<int> cells(rows * source.index.names.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = static_cast<int>(i % rows) + 1;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    for (int i = source.componentBegin[r]; i < source.componentBegin[r + 1];
         ++i) {
      cells[source.componentNames[i] * rows + r] = 0;
    }
  }
  for (const ChasedTableau::Cell& cell : chased.equated) {
    cells[cell.column * rows + cell.row] = cell.symbol;
  }
  return cells;
}

// chaseCells, run another way, gives the tableau of the chase: every cell
// and the first row all a.
void expectChaseCellsAgrees(const Decomposition& decomposition,
                            const DependencySet& dependencies,
                            const Tableau& tableau, const std::string& label) {
  const Source source = numberSource(decomposition, dependencies);
  const ChasedTableau cells = chaseCells(source);
  EXPECT_EQ(tableau.allA, cells.allA) << label;
  EXPECT_TRUE(cells.applied.empty()) << label;
  EXPECT_EQ(tableau.cells, wholeCells(source, cells)) << label;
}

bool hasAllA(const std::vector<std::vector<int>>& rows) {
  for (const std::vector<int>& row : rows) {
    if (row == std::vector<int>(row.size(), 0)) return true;
  }
  return false;
}

// Returns true when every pair of rows equal on the left side of a
// dependency within the columns is equal on its right side too.
bool satisfies(const std::vector<std::vector<int>>& rows,
               const std::vector<Attribute>& columns,
               const DependencySet& dependencies) {
  const AttributeSet schema(columns.begin(), columns.end());
  const auto at = [&](const Attribute& name) {
    return static_cast<std::size_t>(
        std::find(columns.begin(), columns.end(), name) - columns.begin());
  };
  for (const auto& [left, right] : dependencies) {
    if (!isSubSet(Union(left, right), schema)) continue;
    for (const auto& first : rows) {
      for (const auto& second : rows) {
        bool agree = true;
        for (const Attribute& name : left) {
          agree = agree && first[at(name)] == second[at(name)];
        }
        for (const Attribute& name : right) {
          if (agree && first[at(name)] != second[at(name)]) return false;
        }
      }
    }
  }
  return true;
}

TEST(Lossless, RandomInputs) {
  using testing_support::describe;
  constexpr int kInputs = 4000;
  int lossless = 0;
  testing_support::forDrawnInputs(
      20261216, kInputs, 5, 6, [&](std::uint32_t seed, const auto& drawn) {
        // A name in no component makes the join lossy; the rest of the
        // checks run once its names are given to a component.
        const AttributeSet all = namesOf(drawn);
        AttributeSet uncovered = all;
        for (const AttributeSet& component : drawn.decomposition) {
          for (const Attribute& name : component) uncovered.erase(name);
        }
        testing_support::DrawnInput input = drawn;
        if (!uncovered.empty()) {
          EXPECT_FALSE(losslessJoin(drawn.decomposition, drawn.dependencies))
              << describe(seed, drawn);
          expectChaseCellsAgrees(drawn.decomposition, drawn.dependencies,
                                 chase(drawn.decomposition, drawn.dependencies),
                                 describe(seed, drawn));
          AttributeSet last;
          if (!input.decomposition.empty()) {
            last = *input.decomposition.rbegin();
            input.decomposition.erase(last);
          }
          input.decomposition.insert(Union(last, uncovered));
        }
        const Decomposition& d = input.decomposition;
        const DependencySet& f = input.dependencies;
        const Tableau tableau = chase(d, f);
        const std::vector<std::vector<int>> rows = byRow(tableau);
        const bool verdict = tableau.allA >= 0;
        lossless += verdict;
        EXPECT_EQ(verdict, losslessJoin(d, f)) << describe(seed, input);
        expectChaseCellsAgrees(d, f, tableau, describe(seed, input));
        // The chase that stops at the first all-a row, or settles a lossy
        // join before chasing, gives the same verdict.
        EXPECT_EQ(verdict, chaseSource(numberSource(d, f), true).allA >= 0)
            << describe(seed, input);

        // The literal chase over every name.
        const std::vector<Attribute> allColumns(all.begin(), all.end());
        EXPECT_EQ(allColumns, tableau.columns) << describe(seed, input);
        EXPECT_EQ(literal::chase(d, f, allColumns), rows)
            << describe(seed, input);
        EXPECT_EQ(verdict, hasAllA(rows)) << describe(seed, input);

        // Decided another way: the chase with the dependencies projected onto
        // the schema from the definition, and for two components the test of
        // their common names.
        const AttributeSet schema(tableau.columns.begin(),
                                  tableau.columns.end());
        const DependencySet projected = oracle::projections({schema}, f);
        EXPECT_EQ(verdict,
                  hasAllA(literal::chase(d, projected, tableau.columns)))
            << describe(seed, input);
        if (d.size() == 2) {
          const AttributeSet common = Section(*d.begin(), *d.rbegin());
          const AttributeSet reached = closed(f, common);
          EXPECT_EQ(verdict, isSubSet(*d.begin(), reached) ||
                                 isSubSet(*d.rbegin(), reached))
              << describe(seed, input);
        }
        if (!verdict) {
          EXPECT_TRUE(satisfies(rows, tableau.columns, f))
              << describe(seed, input);
        }
      });
  EXPECT_GT(lossless, kInputs / 5);
  EXPECT_LT(lossless, kInputs - kInputs / 5);
}

// Chasing with only the dependencies the chase applied, in the order of
// their first use, gives the same tableau. Each column joins the replay as a
// trivial dependency, which changes no cell, so that the schema stays.
TEST(Lossless, AppliedDependenciesReplayTheChase) {
  using testing_support::describe;
  testing_support::forDrawnInputs(
      20261217, 2000, 5, 6, [&](std::uint32_t seed, const auto& input) {
        const Tableau tableau = chase(input.decomposition, input.dependencies);
        DependencySet applied(tableau.applied.begin(), tableau.applied.end());
        EXPECT_EQ(applied.size(), tableau.applied.size())
            << describe(seed, input);
        for (const Attribute& name : tableau.columns) {
          applied.insert({{name}, {name}});
        }
        EXPECT_EQ(tableau.cells, chase(input.decomposition, applied).cells)
            << describe(seed, input);
      });
}

// Many rows over few names: held sparsely, the equated cells outgrow the
// first hash table and fill whole columns, which the chase then indexes by
// row. Both forms and chaseCells are checked against the literal chase, and
// the stopped chase against the whole one.
TEST(Lossless, ManyRows) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    testing_support::Draw draw{std::mt19937(seed)};
    std::vector<Attribute> names(12 + draw.below(20));
    for (std::size_t i = 0; i < names.size(); ++i) {
      names[i] = "n" + std::to_string(i);
    }
    const auto drawSet = [&](int most) {
      AttributeSet set;
      const int size = 1 + draw.below(most);
      for (int i = 0; i < size; ++i) {
        set.insert(names[draw.below(static_cast<int>(names.size()))]);
      }
      return set;
    };
    Decomposition decomposition;
    while (decomposition.size() < 70 + static_cast<std::size_t>(seed)) {
      decomposition.insert(drawSet(4));
    }
    DependencySet dependencies;
    for (int i = 0; i < 10 + draw.below(30); ++i) {
      dependencies.insert({drawSet(2), drawSet(2)});
    }
    const Tableau tableau = chase(decomposition, dependencies);
    ASSERT_EQ(literal::chase(decomposition, dependencies, tableau.columns),
              byRow(tableau))
        << "seed " << seed;
    // Past 64 rows, the rows that may agree span two words of bits.
    expectChaseCellsAgrees(decomposition, dependencies, tableau,
                           "seed " + std::to_string(seed));
    const Source source = numberSource(decomposition, dependencies);
    const ChasedTableau sparse = chaseSource(source, false, 0);
    const ChasedTableau dense = chaseSource(source);
    EXPECT_EQ(dense.allA, sparse.allA) << "seed " << seed;
    EXPECT_EQ(dense.applied, sparse.applied) << "seed " << seed;
    EXPECT_EQ(dense.equated.size(), sparse.equated.size()) << "seed " << seed;
    for (const ChasedTableau::Cell& cell : sparse.equated) {
      const std::size_t rows = decomposition.size();
      EXPECT_EQ(tableau.cells[cell.column * rows + cell.row], cell.symbol)
          << "seed " << seed;
    }
    for (const std::size_t cells : {std::size_t{0}, kDenseCells}) {
      const ChasedTableau stopped = chaseSource(source, true, cells);
      EXPECT_EQ(tableau.allA >= 0, stopped.allA >= 0) << "seed " << seed;
      if (stopped.allA < 0) continue;
      // The dependencies used before the stop make the same row all a again.
      DependencySet applied;
      for (const int d : stopped.applied) {
        applied.insert(*std::next(dependencies.begin(), d));
      }
      for (const Attribute& name : tableau.columns)
        applied.insert({{name}, {name}});
      const auto rows = byRow(chase(decomposition, applied));
      EXPECT_EQ(std::vector<int>(rows[0].size(), 0),
                rows[static_cast<std::size_t>(stopped.allA)])
          << "seed " << seed;
    }
  }
}

// The staircase (a wide component b1 ... bN, the links a,b_i -> b_(i+1)
// each in a component {a, b_i, b_(i+1)}, and a,b_j -> bN) is lossless by the
// climb of the row {a, b1, b2} alone, whichever way its names are numbered:
// the same proof both ways, which replays. With the names renumbered against
// their order, the rows before that one once spent the work on climbs of
// their own, and the full chase gave a longer proof.
TEST(Lossless, StaircaseClimbsEitherWay) {
  constexpr int kSteps = 1000;
  std::vector<std::size_t> proofs;
  for (const bool against : {false, true}) {
    AttributeSet names = {"a"};
    for (int i = 1; i <= kSteps; ++i) names.insert("b" + std::to_string(i));
    std::map<Attribute, Attribute> renamed;
    int rank = static_cast<int>(names.size());
    for (const Attribute& name : names) {
      const std::string n = std::to_string(rank--);
      renamed[name] = against ? "n" + std::string(4 - n.size(), '0') + n : name;
    }
    const std::string a = renamed["a"];
    const auto step = [&](int i) { return renamed["b" + std::to_string(i)]; };
    Decomposition decomposition;
    DependencySet dependencies;
    AttributeSet wide;
    for (int i = 1; i <= kSteps; ++i) wide.insert(step(i));
    decomposition.insert(wide);
    for (int i = 1; i < kSteps; ++i) {
      decomposition.insert({a, step(i), step(i + 1)});
      dependencies.insert({{a, step(i)}, {step(i + 1)}});
      dependencies.insert({{a, step(i)}, {step(kSteps)}});
    }
    const ChasedTableau stopped =
        chaseSource(numberSource(decomposition, dependencies), true);
    ASSERT_GE(stopped.allA, 0) << against;
    const AttributeSet first = {a, step(1), step(2)};
    EXPECT_EQ(first, *std::next(decomposition.begin(), stopped.allA))
        << against;
    proofs.push_back(stopped.applied.size());
    DependencySet applied;
    for (const int d : stopped.applied) {
      applied.insert(*std::next(dependencies.begin(), d));
    }
    applied.insert({{a}, {a}});
    EXPECT_EQ(stopped.allA, chase(decomposition, applied).allA) << against;
  }
  EXPECT_EQ(proofs[0], proofs[1]);
}

// Past the limit the block keeps the verdict and gives the shorter proof.
TEST(Lossless, BlockPastTheLimit) {
  const struct {
    const char* name;
    Decomposition decomposition;
    DependencySet dependencies;
    std::string block;
  } cases[] = {
      {"lossless: the all-a row and its dependencies",
       {{"A", "B"}, {"B", "C"}},
       {{{"B"}, {"C"}}, {{"C"}, {"B"}}},
       "lossless join\nrow 1 {A, B} is all a; the chase applies these "
       "dependencies, in the order of their first use:\n{B} -> {C}\n"
       "the tableau has 2 rows and 3 columns, more "
       "than the 5 cells shown in full; FDKEEPER_TABLEAU=full shows it\n"},
      {"lossy with names in no component",
       {{"A", "B"}, {"C", "D"}},
       {{{"A"}, {"Z"}}},
       "lossy join\nin no component: {Z}\nthe tableau has 2 rows and 5 "
       "columns, more than the 5 cells shown in full; FDKEEPER_TABLEAU=full "
       "shows it\n"},
      {"lossy, every name in a component",
       {{"A", "B"}, {"C", "D"}},
       {{{"A"}, {"B"}}},
       "lossy join\nthe tableau has 2 rows and 4 columns, more than the 5 "
       "cells shown in full; FDKEEPER_TABLEAU=full shows it\n"},
      {"lossy, no component meeting every part the dependencies link",
       {{"A", "B"}, {"C", "D"}},
       {{{"A"}, {"B"}}, {{"B"}, {"A"}}, {{"C"}, {"D"}}, {{"D"}, {"C"}}},
       "lossy join\nthe tableau has 2 rows and 4 columns, more than the 5 "
       "cells shown in full; FDKEEPER_TABLEAU=full shows it\n"},
      {"lossy, each row without a name on no right side",
       {{"A", "B", "X"}, {"B", "C", "Y"}},
       {{{"B"}, {"A", "C"}}},
       "lossy join\nthe tableau has 2 rows and 5 columns, more than the 5 "
       "cells shown in full; FDKEEPER_TABLEAU=full shows it\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    writeLosslessBlockWithin(out, c.decomposition, c.dependencies, 5);
    EXPECT_EQ(c.block, out.str()) << c.name;
    std::ostringstream within;
    writeLosslessBlockWithin(within, c.decomposition, c.dependencies, 10);
    std::ostringstream full;
    writeTableau(full, chase(c.decomposition, c.dependencies));
    EXPECT_EQ(full.str(), within.str()) << c.name;
  }
}

}  // namespace
}  // namespace fdkeeper
