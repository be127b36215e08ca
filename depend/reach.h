// The reach of a left side through the components of a decomposition: the
// one engine behind the preservation test, its losses and the repair's drop
// tests.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"
#include "depend/types.h"

namespace fdkeeper {

struct ReachEngine;  // the tables built once and the working state
struct Source;

// The engine over one table of dependencies and a list of components, each
// present until left out. A dependency counts as known when some present
// component holds all its names, or once a reach found it preserved while
// the components present stayed the same. While every component is present
// and no source is noted, questions within a small linked part are decided
// on masks there (depend/small_parts.h); the engine's own tables are built
// when a question first needs them.
struct Reach {
  std::unique_ptr<ReachEngine> engine;
  Reach();
  Reach(Reach&&) noexcept;
  Reach& operator=(Reach&&) noexcept;
  ~Reach();
};

// Returns the engine over the dependencies (numbered by index, which holds
// every name of them and of the components) and the components (ascending
// numbers each). O(s log s) time and O(s) memory for s the size of both.
Reach makeReach(AttributeIndex index, const DependencySet& dependencies,
                std::vector<std::vector<int>> components);

// Returns the engine over a numbered source, whose names and dependencies it
// reads in place: the source must outlive it. O(s) time and memory beside
// the source's.
Reach makeReach(const Source& source);

// Returns the engine over a numbered table of dependencies (users indexed,
// numbers below the size of index) and the components, reading index and
// table in place: both must outlive it. O(s) time and memory besides them.
Reach makeReach(const AttributeIndex& index, const DependencyTable& table,
                std::vector<std::vector<int>> components);

// Returns true when the present components preserve dependency d of the
// table (in set order): the reach of its left side, grown by each present
// component R with the part inside R of the closure of the reach's part
// inside R, comes to hold its right side. Dependencies of one left side
// asked in a row share one reach. With m names in the components, s the
// size of the input and g the dependencies sharing the reach: O((m + g) * s)
// time at worst for the reach, counting a hash operation as O(1), and O(s)
// memory; a dependency known to be preserved costs O(1).
bool reaches(Reach& reach, int d);

// Returns the reach of the latest call of reaches, ascending; it is final
// when that call returned false (grown to its end here when that call
// could answer without it).
std::vector<int> currentReach(Reach& reach);

// The number of names of currentReach and whether it holds attribute a,
// without listing them: the reach grows to its end as there, then O(1).
std::size_t currentReachSize(Reach& reach);
bool currentReachHolds(Reach& reach, int a);

// Has settleOrYield stop at the left sides of the dependencies lost
// whatever the components give (a name of the right side outside the left
// side that no present component holds, or that each holds without every
// name on no right side of some dependency making it), awaited, until the
// components present change. O(1); O(s) at the next settleOrYield.
void awaitLosses(Reach& reach);

// Grows the reach of the latest call of reaches, which returned false, to
// its end and returns -1; or, after awaitLosses, stops first once a closure
// it runs comes to hold the left side of an awaited dependency f whose
// reach no settleOrYield has grown (its own left side aside), and returns
// f, awaited no more: growing f's reach to its end keeps it, and the reach
// asked again afterwards may take it up. The same bound as reaches; each
// left side awaited stops one reach at most.
int settleOrYield(Reach& reach);

// Has every later reach note the component each of its names came from,
// for supportOf. O(1).
void noteSources(Reach& reach);

// Sets components to present components (ascending) through which the
// latest reach brought the right side of dependency d, its last call of
// reaches having returned true: the same steps bring it there while those
// components stay, whatever else goes. Returns false when there are none
// to tell: sources are not noted, the right side lies outside the reach,
// or it came through a dependency known from an earlier reach alone. With r
// the names of the reach, m those of the components and s the size of the
// input: O(r + m * s) time at worst (each name a known dependency gave looks
// at the dependencies making it; all but the last lie within components),
// and O(r) memory besides the dependencies by right side, O(s), made once.
bool supportOf(Reach& reach, int d, std::vector<int>& components);

// Returns the final reach of start through the present components,
// ascending: the same bound as reaches.
std::vector<int> reachFrom(Reach& reach, const std::vector<int>& start);

// Returns true when the reach of start through the present components comes
// to hold every name of goal: the same bound as reaches.
bool reachesFrom(Reach& reach, const std::vector<int>& start,
                 const std::vector<int>& goal);

// Leaves component c out of the reach or puts it back. O(size of c plus the
// dependencies found preserved since the last change).
void setPresent(Reach& reach, int c, bool present);
bool isPresent(const Reach& reach, int c);

// Appends the components (ascending numbers each), present, after those
// there. Rebuilds the component tables: O(s) with the new components.
void addComponents(Reach& reach, std::vector<std::vector<int>> components);

// What the engine was built over, for the questions its callers close
// themselves.
const AttributeIndex& indexOf(const Reach& reach);
const DependencyTable& tableOf(const Reach& reach);
const std::vector<std::vector<int>>& componentsOf(const Reach& reach);
// The components holding attribute a, ascending, as [first, second); and
// scratch for closures over the table.
std::pair<const int*, const int*> holdersOf(const Reach& reach, int a);
ClosureScratch& scratchOf(Reach& reach);

// Sets the budget of state entries past which a reach drops its resumable
// closures, and keeps every later question to the engine's tables, small
// parts included (for tests: the answers are the same for every budget).
void setBudget(Reach& reach, std::size_t budget);

}  // namespace fdkeeper
