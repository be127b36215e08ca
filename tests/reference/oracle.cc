/*
 * Maps the names of one input to bits, computes on masks and maps the result back. closureOf
 * serves twice: projectionsOf applies it to the given dependencies for every subset of every
 * component, and reach and preserve then apply it to the projected list. Each public function
 * makes its own Names, so masks from different calls must not be mixed.
 */
#include "tests/reference/oracle.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace fdkeeper::oracle {

namespace {

// Sets of names as bit masks over the names of one input, so that the oracle
// owes nothing to the set operations it checks.
using Mask = std::uint32_t;
using MaskDependency = std::pair<Mask, Mask>;

class Names {
 public:
  // extra takes names that may occur in neither other argument, such as a start set, so that mask
  // finds them all.
  Names(const Decomposition& decomposition, const DependencySet& dependencies,
        const AttributeSet& extra = {}) {
    for (const AttributeSet& component : decomposition) add(component);
    for (const Dependency& dependency : dependencies) {
      add(dependency.first);
      add(dependency.second);
    }
    add(extra);
    // Ends the program on too large an input; up to this point names are only counted, and no
    // shift has been made.
    if (bits_.size() > static_cast<std::size_t>(kMaxNames)) std::abort();
  }

  Mask mask(const AttributeSet& names) const {
    Mask mask = 0;
    for (const Attribute& name : names) mask |= Mask{1} << bits_.at(name);
    return mask;
  }

  AttributeSet names(Mask mask) const {
    AttributeSet names;
    for (const auto& [name, bit] : bits_) {
      if ((mask >> bit) & 1U) names.insert(name);
    }
    return names;
  }

  std::vector<MaskDependency> masks(const DependencySet& dependencies) const {
    std::vector<MaskDependency> masks;
    for (const Dependency& dependency : dependencies) {
      masks.emplace_back(mask(dependency.first), mask(dependency.second));
    }
    return masks;
  }

 private:
  void add(const AttributeSet& names) {
    for (const Attribute& name : names) {
      // An already known name keeps its bit, so the bits stay dense from 0 in order of first
      // appearance.
      bits_.emplace(name, static_cast<int>(bits_.size()));
    }
  }

  std::map<Attribute, int> bits_;
};

// Applies every dependency whose left side the set holds, in any order, until
// nothing changes: the least fixed point, whatever order is taken.
Mask closureOf(const std::vector<MaskDependency>& dependencies, Mask start) {
  Mask result = start;
  // Starting from the complement makes before differ from result, so at least one pass runs; the
  // loop ends after a pass that adds nothing.
  for (Mask before = ~result; before != result;) {
    before = result;
    for (const auto& [left, right] : dependencies) {
      if ((left & ~result) == 0) result |= right;
    }
  }
  return result;
}

std::vector<MaskDependency> projectionsOf(
    const Names& names, const Decomposition& decomposition,
    const std::vector<MaskDependency>& dependencies) {
  std::vector<MaskDependency> projected;
  for (const AttributeSet& component : decomposition) {
    const Mask r = names.mask(component);
    // Every subset s of r, the empty one included: s -> closure(s) within r.
    for (Mask s = r;; s = (s - 1) & r) {
      // The closure uses all dependencies, even those reaching outside the component, and is cut
      // to r only afterwards.
      projected.emplace_back(s, closureOf(dependencies, s) & r);
      // The exit must come before the step, since (0 - 1) & r is r again and would restart the
      // walk. For r = 101 the order is 101, 100, 001, 000.
      if (s == 0) break;
    }
  }
  return projected;
}

}  // namespace

AttributeSet closure(const DependencySet& dependencies,
                     const AttributeSet& start) {
  const Names names({}, dependencies, start);
  return names.names(closureOf(names.masks(dependencies), names.mask(start)));
}

DependencySet projections(const Decomposition& decomposition,
                          const DependencySet& dependencies) {
  const Names names(decomposition, dependencies);
  DependencySet result;
  for (const auto& [left, right] :
       projectionsOf(names, decomposition, names.masks(dependencies))) {
    result.emplace(names.names(left), names.names(right));
  }
  return result;
}

AttributeSet reach(const Decomposition& decomposition,
                   const DependencySet& dependencies,
                   const AttributeSet& left) {
  const Names names(decomposition, dependencies, left);
  const auto projected =
      projectionsOf(names, decomposition, names.masks(dependencies));
  // left is kept even where no component holds its names, as closureOf only adds to its start.
  return names.names(closureOf(projected, names.mask(left)));
}

bool preserve(const Decomposition& decomposition,
              const DependencySet& dependencies) {
  const Names names(decomposition, dependencies);
  const auto projected =
      projectionsOf(names, decomposition, names.masks(dependencies));
  for (const auto& [left, right] : names.masks(dependencies)) {
    // With components AC and BC and the dependencies AB -> C, C -> A, the projections give AB
    // nothing new. Its closure stays AB, C is missing and the result is false.
    if ((right & ~closureOf(projected, left)) != 0) return false;
  }
  return true;
}

}  // namespace fdkeeper::oracle
