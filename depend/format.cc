/*
 * Writes attribute sets and dependencies as text in two ways: toString from the model's sets, and
 * the append functions from numbers looked up in an index. Both write each name through
 * appendName, so the two ways agree on the same names in the same order.
 */
#include "depend/format.h"

namespace fdkeeper {

namespace {

void appendName(std::string& text, const Attribute& name) {
  // Without the quotes, a set holding just the empty name would read {}, like the empty set.
  if (name.empty()) {
    text += "\"\"";
  } else {
    text += name;
  }
}

}  // namespace

std::string toString(const AttributeSet& names) {
  std::string text = "{";
  const char* separator = "";
  for (const Attribute& name : names) {
    text += separator;
    appendName(text, name);
    separator = ", ";
  }
  return text + "}";
}

std::string toString(const Dependency& dependency) {
  return toString(dependency.first) + " -> " + toString(dependency.second);
}

void appendNames(std::string& text, const AttributeIndex& index,
                 const int* first, const int* last) {
  text += '{';
  for (const int* a = first; a != last; ++a) {
    // Comparing with first puts a comma before every name but the first; an empty range gives {}.
    if (a != first) text += ", ";
    appendName(text, index.names[static_cast<std::size_t>(*a)]);
  }
  text += '}';
}

void appendDependency(std::string& text, const AttributeIndex& index,
                      const DependencyTable& table, int d) {
  const int* lefts = table.lefts.data();
  const int* rights = table.rights.data();
  appendNames(text, index, lefts + table.leftBegin[d],
              lefts + table.leftBegin[d + 1]);
  text += " -> ";
  appendNames(text, index, rights + table.rightBegin[d],
              rights + table.rightBegin[d + 1]);
}

std::string namesText(const AttributeIndex& index,
                      const std::vector<int>& numbers) {
  std::string text;
  appendNames(text, index, numbers.data(), numbers.data() + numbers.size());
  return text;
}

}  // namespace fdkeeper
