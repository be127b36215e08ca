// Designs from scratch for the schema of a source (every name; its
// components play no part): a 3NF synthesis from the minimum cover, a BCNF
// decomposition by splitting on violations, whether some BCNF design
// preserves every dependency, and the properties of a design as the engines
// find them.
//
// With N the names of the source, ||G|| the size of its minimal cover and
// |G| its dependencies, B = kCoverBudget and P = the bound of project
// (depend/projection.h) with budget B:
// synthesize: O(|G| * ||G|| + N * ||G|| + |G|^2 * N) time, O(N + ||G||) memory
// beside the result;
// splitToBcnf: at most kSplitBudget relations, each O(P + 2^kExactNames *
// ||G|| + kSplitCandidates * ||G||) time, and closures of O(N + ||G||) each
// until the work passes kSplitWork + kSplitWorkPerName * (N + ||G||);
// O(N * kSplitBudget + 20 * B * N + ||G||) memory;
// checkDesign: that of visitComponentForms, chaseSource and forEachLoss on
// the design (depend/normal_forms.h, lossless.h, preserve.h);
// preservingBcnf: nothing past kPreservingNames names, else 2^N relations
// checked by the normal-forms engine and at most C(N, N/2) + 1 designs
// checked by checkDesign (depend/decompose.cc).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "depend/minimum_cover.h"
#include "depend/normal_forms.h"
#include "depend/source.h"

namespace fdkeeper {

using Names = std::vector<int>;  // ascending
using Design = std::vector<Names>;

// One class of equivalent left sides of the minimum cover (left sides with
// one closure): the names of its dependencies, which it comes from (by
// number in the cover), and, when dropped, the class kept whose relation
// holds its own (else -1).
struct SynthesisClass {
  Names relation;
  std::vector<int> from;
  int within = -1;
};

struct Synthesis {
  std::vector<SynthesisClass> classes;  // by their first dependency
  bool keyAdded = false;
  Names key;      // when added: the schema shrunk name by name
  Names holder;   // else: the first relation kept that holds a key
  Design design;  // the relations kept, and the key, in set order
};

// Returns Bernstein's 3NF synthesis from a minimum cover over names names:
// a relation per class of left sides of one closure, those within another
// dropped (of two equal ones the later), and a key of the schema added when
// no relation holds one.
Synthesis synthesize(const DependencyTable& cover, std::size_t names);

// The most relations the splitting looks at, the most violations weighed
// for one relation, and the work of the whole splitting: kSplitWork, and
// kSplitWorkPerName for each name of the schema and of the minimal cover
// (a closure counts the names it starts from and reaches, a projection
// kProjectionWork for each name of the relation and of the minimal cover),
// so that a large source costs a few times its reading, not a square of it.
inline constexpr std::size_t kSplitBudget = 4096;
inline constexpr std::size_t kSplitCandidates = 64;
inline constexpr std::size_t kSplitWork = std::size_t{1} << 18;
inline constexpr std::size_t kSplitWorkPerName = 32;
inline constexpr std::size_t kProjectionWork = 8;

// The budgets a splitting runs under: kCoverBudget for each projection,
// and the work of kSplitWork and kSplitWorkPerName, unless a caller asks
// for smaller ones (a test, to reach the paths past them on a small schema).
struct SplitBudgets {
  std::size_t cover = kCoverBudget;
  std::size_t work = kSplitWork;
  std::size_t workPerName = kSplitWorkPerName;
};

enum class SplitKind {
  kViolation,    // on a dependency of the projection: left -> right
  kTsouFischer,  // past the projection budget: left -> right, right one name
};

// One split of relation into first and second, on left -> right.
struct Split {
  SplitKind kind = SplitKind::kViolation;
  Names relation;
  Names left, right;
  Names first, second;
};

// Why a relation of the result was not split further, when not for want of
// a violation.
enum class Unsplit {
  kTsouFischerBcnf,  // past the projection budget, and no two names A, B
                     // with A in the closure of the rest
  kWork,             // the splitting passed its work budget
  kSplitBudget,      // the splitting passed kSplitBudget relations
};

struct Splitting {
  std::vector<Split> splits;  // in the order made, depth first
  // Relations past the projection budget, with why they stayed whole.
  std::vector<std::pair<Names, Unsplit>> unsplit;
  Design design;  // the final relations, distinct, in set order
};

// Splits the schema of the source while a relation breaks BCNF: on a
// violation X -> Y of the projection onto R (X no superkey of R) into the
// closure of X within R and R without that closure's names outside X. Of the
// violations (the first kSplitCandidates in set order), prefers one whose
// parts keep each dependency of the minimum cover within R inside one part,
// then one whose left side is that of a dependency of the source, then the
// first. A relation of more than kExactNames names whose projection passes
// kCoverBudget is split by the method of Tsou and Fischer (1982) instead.
Splitting splitToBcnf(const Source& source, const MinimumCover& cover,
                      const SplitBudgets& budgets = {});

// The properties of a design over the schema of a source, under the
// dependencies of cover (the minimum cover): the form and keys of each
// relation in the design's order, whether the join is lossless, and the
// dependencies of cover lost (by number, ascending).
struct DesignCheck {
  std::vector<NumberedForm> forms;
  bool lossless = false;
  std::vector<int> lost;
};

// Checks the design (relations in set order, distinct) by the engines;
// withForms false leaves forms empty.
DesignCheck checkDesign(const AttributeIndex& index,
                        const DependencyTable& cover, const Design& design,
                        bool withForms = true);

// The most names for which preservingBcnf decides.
inline constexpr std::size_t kPreservingNames = 10;

enum class Preserving {
  kFound,      // design: BCNF, lossless and preserving, as checked
  kNone,       // no BCNF design is lossless and preserving
  kTooLarge,   // more than kPreservingNames names
  kUndecided,  // the engine left the form of some part undetermined
};

struct PreservingDesign {
  Preserving answer = Preserving::kTooLarge;
  Design design;
};

// Decides whether some lossless BCNF design of the schema preserves every
// dependency of cover: exactly when the design of all its BCNF parts does,
// since more relations never lose either property. When it does, gives the
// maximal BCNF parts less those that can go, one at a time in set order,
// while the rest stays lossless and preserving.
PreservingDesign preservingBcnf(const AttributeIndex& index,
                                const DependencyTable& cover);

}  // namespace fdkeeper
