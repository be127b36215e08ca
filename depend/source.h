// A source in attribute numbers: the form in which the run reads a source
// and the engine decides on it, with no set of strings built on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "depend/attribute_index.h"
#include "depend/dependency_table.h"
#include "depend/types.h"

namespace fdkeeper {

// The distinct names ascending (a name's number is its position), the
// components in set order, each ascending, and the dependencies in set order:
// the same sets, in the same order, as a Decomposition and a DependencySet.
// Component i is componentNames[componentBegin[i] .. componentBegin[i + 1]).
struct Source {
  AttributeIndex index;
  std::vector<int> componentBegin{0}, componentNames;
  DependencyTable dependencies;
};

// Returns the numbered form of the two sets. O(s log n) for n distinct names
// and s names in all.
Source numberSource(const Decomposition& decomposition,
                    const DependencySet& dependencies);

// Return the sets a numbered source stands for.
Decomposition decompositionOf(const Source& source);
DependencySet dependenciesOf(const Source& source);

// A source as it is read: each name interned once, as its line comes, into a
// number in order of first sight, and each component and dependency kept as
// a run of those numbers. Only finishSource sorts and drops repeats.
struct SourceBuilder {
  std::vector<std::string> names;  // by number of first sight
  std::vector<int> slots;          // open addressing: number + 1, 0 free
  std::vector<int> componentBegin{0}, componentNames;
  std::vector<int> leftBegin{0}, lefts, rightBegin{0}, rights;
};

// Returns the number of name, interning it when new. Expected O(|name|).
int intern(SourceBuilder& builder, std::string_view name);

// Close the component, or the dependency, made of the numbers appended to
// componentNames (or lefts and rights) since the last one closed.
void closeComponent(SourceBuilder& builder);
void closeDependency(SourceBuilder& builder);

// Returns the source: names ascending, sets sorted, repeated sets dropped;
// with finalNumbers, sets (*finalNumbers)[i] to the final number of the name
// first seen i-th. O(n log n * l + s) time for n distinct names of length at
// most l and s numbers in all, and for the few sets whose first names agree
// past a key of 64 bits, O(s log s); memory O(s + n * l) beside the builder's.
Source finishSource(SourceBuilder&& builder,
                    std::vector<int>* finalNumbers = nullptr);

}  // namespace fdkeeper
