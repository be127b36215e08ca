// Keys and normal forms decided straight from their definitions: the closure
// of every subset of a relation under all the dependencies. Exponential in
// the relation's size, for small inputs only; it shares no reasoning with
// depend/ beyond the data model and the names of the forms.
#pragma once

#include <vector>

#include "depend/normal_forms.h"
#include "depend/types.h"

namespace fdkeeper::model {

// The most names of a relation, and of a whole source, that the model takes.
inline constexpr int kMaxRelationNames = 14;
inline constexpr int kMaxSourceNames = 64;

struct Forms {
  std::vector<AttributeSet> keys;  // in set order
  NormalForm form;
};

// Returns the keys of the relation (the minimal subsets whose closure holds
// it) and its highest normal form: BCNF when no subset X determines a name
// of the relation outside X without determining all of it; 3NF when every
// such name is in some key; 2NF when no proper part of a key determines a
// name in no key.
Forms formsOf(const AttributeSet& relation, const DependencySet& dependencies);

// Returns true when the witness is a dependency that holds in the relation
// and breaks the form it names, as Witness in depend/normal_forms.h states.
bool violates(const AttributeSet& relation, const DependencySet& dependencies,
              const Witness& witness);

}  // namespace fdkeeper::model
