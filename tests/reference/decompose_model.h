// Designs judged straight from the definitions, over the subsets of a small
// schema: the closure by passes over the dependencies, BCNF and 3NF by every
// subset of a relation, the chase of the tableau pass after pass, and
// preservation by the closure under the union of the projections. It shares
// no reasoning with depend/ beyond the data model; exponential, for schemas
// of a few names only.
#pragma once

#include <vector>

#include "depend/types.h"

namespace fdkeeper::design_model {

// The most names of a schema the model takes.
inline constexpr int kMaxNames = 6;

// A schema and its dependencies, the sets as bits over the schema's names in
// ascending order.
class Model {
 public:
  Model(const AttributeSet& schema, const DependencySet& dependencies);

  unsigned bits(const AttributeSet& names) const;
  unsigned all() const { return (1u << names_.size()) - 1; }

  // The closure of x under every dependency.
  unsigned closure(unsigned x) const;
  // No subset X of r determines a name of r outside X without determining
  // all of r.
  bool bcnf(unsigned r) const;
  // Every name of r outside X that X determines, for X within r no
  // superkey of r, lies in a key of r.
  bool thirdNormalForm(unsigned r) const;
  // Some row of the chased tableau of the design holds a in every column.
  bool lossless(const std::vector<unsigned>& design) const;
  // right lies within the closure of left under the union, over the
  // relations R of the design, of Z -> closure(Z) within R for each Z in R.
  bool preserves(const std::vector<unsigned>& design, unsigned left,
                 unsigned right) const;
  // Some antichain of BCNF relations (each of one name or more) is lossless
  // and preserves every dependency of the given list.
  bool somePreservingBcnf(
      const std::vector<std::pair<unsigned, unsigned>>& dependencies) const;

 private:
  std::vector<Attribute> names_;
  std::vector<std::pair<unsigned, unsigned>> dependencies_;
};

}  // namespace fdkeeper::design_model
