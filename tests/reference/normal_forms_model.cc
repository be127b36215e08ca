/*
 * Numbers the names, tabulates the closure of every subset of the relation, and reads keys and
 * normal forms off that table. modelOf does all this work; formsOf classifies the relation from
 * the result, and violates checks one claimed witness against it. Each of the two builds its own
 * model, so nothing is kept between calls.
 */
#include "tests/reference/normal_forms_model.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace fdkeeper::model {

namespace {

using Mask = std::uint64_t;

// The names of the source and the relation as bits, the relation's first.
struct Numbering {
  // names[i] is the name numbered i, and numbers is the inverse; both must grow together.
  std::vector<Attribute> names;
  std::map<Attribute, int> numbers;
  int relationSize = 0;

  Mask mask(const AttributeSet& set) const {
    Mask m = 0;
    // at throws for an unnumbered name, so callers must check foreign names first.
    for (const Attribute& name : set) m |= Mask{1} << numbers.at(name);
    return m;
  }
  AttributeSet set(Mask m) const {
    AttributeSet result;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (m >> i & 1u) result.insert(names[i]);
    }
    return result;
  }
};

struct Model {
  Numbering numbering;
  std::vector<std::pair<Mask, Mask>> dependencies;
  // Indexed by the subset's mask, which works because the relation's names take the lowest bits.
  std::vector<Mask> closure;  // per subset of the relation, within it
  std::vector<Mask> keys;
  Mask prime = 0;
  Mask all = 0;
};

Mask closureOf(const std::vector<std::pair<Mask, Mask>>& dependencies,
               Mask start) {
  Mask result = start;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [left, right] : dependencies) {
      if ((left & ~result) == 0 && (right & ~result) != 0) {
        result |= right;
        grew = true;
      }
    }
  }
  return result;
}

Model modelOf(const AttributeSet& relation, const DependencySet& dependencies) {
  Model m;
  Numbering& n = m.numbering;
  // The relation goes first so that its subsets are exactly the masks 0 to all.
  for (const Attribute& name : relation) {
    n.numbers.emplace(name, static_cast<int>(n.names.size()));
    n.names.push_back(name);
  }
  n.relationSize = static_cast<int>(relation.size());
  for (const auto& [left, right] : dependencies) {
    for (const AttributeSet* side : {&left, &right}) {
      for (const Attribute& name : *side) {
        // A name already numbered keeps its number, and only a new one is appended.
        if (n.numbers.emplace(name, static_cast<int>(n.names.size())).second) {
          n.names.push_back(name);
        }
      }
    }
  }
  // Checked before any mask is built: it keeps the shifts below within 64 bits and the table at
  // 2^14 entries or fewer.
  if (n.relationSize > kMaxRelationNames ||
      static_cast<int>(n.names.size()) > kMaxSourceNames) {
    throw std::length_error("too many names for the model");
  }
  for (const auto& [left, right] : dependencies) {
    m.dependencies.emplace_back(n.mask(left), n.mask(right));
  }
  m.all = (Mask{1} << n.relationSize) - 1;
  m.closure.resize(static_cast<std::size_t>(m.all) + 1);
  for (Mask x = 0; x <= m.all; ++x) {
    // The closure runs over the source's names and is cut down only afterwards, so A -> X, X -> B
    // gives A -> B in a relation AB without X.
    m.closure[x] = closureOf(m.dependencies, x) & m.all;
  }
  for (Mask x = 0; x <= m.all; ++x) {
    if (m.closure[x] != m.all) continue;
    bool minimal = true;
    for (int i = 0; i < n.relationSize && minimal; ++i) {
      // Testing one name less at a time suffices, because a larger set never has a smaller
      // closure.
      if (x >> i & 1u) minimal = m.closure[x & ~(Mask{1} << i)] != m.all;
    }
    if (minimal) {
      m.keys.push_back(x);
      m.prime |= x;
    }
  }
  return m;
}

}  // namespace

Forms formsOf(const AttributeSet& relation, const DependencySet& dependencies) {
  const Model m = modelOf(relation, dependencies);
  Forms forms;
  for (Mask key : m.keys) forms.keys.push_back(m.numbering.set(key));
  // Keys were found in mask order, which differs from set order: {B} = 010 precedes {A, C} = 101
  // as a mask but follows it as a set.
  std::sort(forms.keys.begin(), forms.keys.end());
  bool bcnf = true, third = true, second = true;
  for (Mask x = 0; x <= m.all; ++x) {
    const Mask follows = m.closure[x] & ~x;
    // Subsets that gain nothing and superkeys break no form.
    if (follows == 0 || m.closure[x] == m.all) continue;
    bcnf = false;
    if (follows & ~m.prime) third = false;
  }
  for (Mask key : m.keys) {
    for (Mask x = 0; x <= m.all; ++x) {
      if ((x & ~key) == 0 && x != key && (m.closure[x] & ~x & ~m.prime)) {
        second = false;
      }
    }
  }
  // The flags are nested: a proper part of a key is no superkey, so whatever clears second has
  // cleared third and bcnf as well.
  forms.form = bcnf     ? NormalForm::kBCNF
               : third  ? NormalForm::k3NF
               : second ? NormalForm::k2NF
                        : NormalForm::k1NF;
  return forms;
}

bool violates(const AttributeSet& relation, const DependencySet& dependencies,
              const Witness& witness) {
  const Model m = modelOf(relation, dependencies);
  const Numbering& n = m.numbering;
  // Foreign names are turned away here, before mask and at could throw on them.
  if (!std::includes(relation.begin(), relation.end(), witness.left.begin(),
                     witness.left.end()) ||
      relation.count(witness.right) == 0 ||
      witness.left.count(witness.right) != 0) {
    return false;
  }
  const Mask left = n.mask(witness.left);
  const Mask right = Mask{1} << n.numbers.at(witness.right);
  if ((m.closure[left] & right) == 0) return false;
  // Only BCNF is broken by a name that lies in some key.
  if (witness.violated != NormalForm::kBCNF && (right & m.prime) != 0) {
    return false;
  }
  if (witness.violated == NormalForm::k2NF) {
    if (!std::includes(relation.begin(), relation.end(), witness.key.begin(),
                       witness.key.end())) {
      return false;
    }
    const Mask key = n.mask(witness.key);
    return std::find(m.keys.begin(), m.keys.end(), key) != m.keys.end() &&
           (left & ~key) == 0 && left != key;
  }
  if (relation.count(witness.missed) == 0) return false;
  const Mask missed = Mask{1} << n.numbers.at(witness.missed);
  // For BCNF and 3NF, one name that left does not determine proves it is no superkey.
  return (m.closure[left] & missed) == 0;
}

}  // namespace fdkeeper::model
