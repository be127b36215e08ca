// The candidate keys and the highest normal form (BCNF, 3NF, 2NF or 1NF) of
// each component and of the schema, with a violation that proves a form
// missed, under the closure by every dependency of the source.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "depend/source.h"
#include "depend/types.h"

namespace fdkeeper {

enum class NormalForm { k1NF, k2NF, k3NF, kBCNF };

// A dependency left -> {right} that holds in the relation and breaks the
// form violated. For BCNF and 3NF, left is no superkey: its closure misses
// the name missed; for 3NF, right is also in no key. For 2NF, left is a
// proper part of key and right is in no key.
struct Witness {
  NormalForm violated = NormalForm::kBCNF;
  AttributeSet left;
  Attribute right;
  Attribute missed;
  AttributeSet key;
};

// What stopped a search before it decided: the key search at kKeyBudget
// keys, the closures of a relation past kWorkBudget (names started from and
// reached, summed), or a relation of more than kExactNames names whose
// dependencies grew past kCoverBudget when projected onto it.
enum class Limit { kNone, kKeys, kWork, kNames };

inline constexpr std::size_t kKeyBudget = 1000;
inline constexpr std::size_t kWorkBudget = std::size_t{1} << 22;
inline constexpr int kExactNames = 12;
// A relation past kCoverBudget costs about what reaching it does, so the
// budget sets that cost: each of page-10000's 40 relations past it runs up
// to it, which at 8192 takes --normal-forms to 7 times the plain run and at
// 16384 to 11 times. The page family goes from every relation decided at
// N = 200 to none at N = 400; in between, page-300, 8192 decides 11 of its
// 41 relations where 16384 decided 18. Every other generated source (every
// kind, N from 1 to 1000, seeds 2 to 5), the bench families and the
// examples decide the same under both.
inline constexpr std::size_t kCoverBudget = 8192;

// The budgets a search runs under: kWorkBudget and kCoverBudget, which the
// block's wording names, unless a caller asks for smaller ones (a test, to
// see a budget honoured on a small relation).
struct NormalFormBudgets {
  std::size_t work = kWorkBudget;
  std::size_t cover = kCoverBudget;
};

// The forms of one relation: least holds, and no form above most does;
// the two are equal once the form is decided. witness, when most is not
// BCNF, refutes the form just above most. keys holds every candidate key
// in set order, or, when keysCut, those found before the search stopped,
// which is past kKeyBudget keys when keysSearched, else at the first key.
struct RelationForm {
  AttributeSet relation;
  std::vector<AttributeSet> keys;
  bool keysCut = false;
  bool keysSearched = true;  // false: the search stopped at the first key
  NormalForm least = NormalForm::k1NF;
  NormalForm most = NormalForm::kBCNF;
  bool hasWitness = false;
  Witness witness;
  Limit limit = Limit::kNone;
};

struct NormalFormReport {
  std::vector<RelationForm> components;  // in the decomposition's order
  RelationForm schema;                   // every name of the source
};

// The same in the numbers of a source: relation, keys, witness sides and key
// ascending, missed -1 where no name is missed.
struct NumberedWitness {
  NormalForm violated = NormalForm::kBCNF;
  std::vector<int> left;
  int right = -1;
  int missed = -1;
  std::vector<int> key;
};

struct NumberedForm {
  std::vector<int> relation;
  std::vector<std::vector<int>> keys;
  bool keysCut = false;
  bool keysSearched = true;
  NormalForm least = NormalForm::k1NF;
  NormalForm most = NormalForm::kBCNF;
  bool hasWitness = false;
  NumberedWitness witness;
  Limit limit = Limit::kNone;
};

// Returns the keys and the form of every component and of the schema, under
// the dependencies that follow from the source's onto each. Exact on every
// relation of at most kExactNames names; a larger one is exact while its
// projected dependencies stay within kCoverBudget, its keys within
// kKeyBudget and its closures within kWorkBudget steps, and is otherwise
// left undetermined but for what is shown. Never a wrong form or witness.
// With ||F|| the source's size and N its names: O(||F||^2) time once for a
// minimal cover. Then per relation of n names, with g projected dependencies
// of size ||G||: the bound of project (depend/projection.h) with budget
// kCoverBudget, m the names it takes, then O(kWorkBudget + (n + 64) *
// (n + ||G||) + kKeyBudget^2 * g * n / 64) for keys and forms (the middle
// term for the one key and the one witness shrunk past the budget, and the
// superkey closures taken ahead), or 2^kExactNames
// closures of O(||F||) when the projection is past its budget; O(||F|| +
// min(N, 4096)^2 / 8 + 20 * kCoverBudget * m + kKeyBudget * n) memory.
NormalFormReport normalForms(const Decomposition& decomposition,
                             const DependencySet& dependencies,
                             const NormalFormBudgets& budgets = {});

// Calls visit with the form of each component, in the decomposition's order,
// then with that of the schema, as normalForms finds them, holding one at a
// time: for a decomposition of many components.
void visitNormalForms(const Decomposition& decomposition,
                      const DependencySet& dependencies,
                      const std::function<void(const RelationForm&)>& visit,
                      const NormalFormBudgets& budgets = {});

// The same on a numbered source, all in its numbers: what the run calls.
void visitNormalForms(const Source& source,
                      const std::function<void(const NumberedForm&)>& visit,
                      const NormalFormBudgets& budgets = {});

// visitNormalForms without the schema: the components only, at their cost.
void visitComponentForms(const Source& source,
                         const std::function<void(const NumberedForm&)>& visit);

}  // namespace fdkeeper
