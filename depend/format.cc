#include "depend/format.h"

namespace fdkeeper {

std::string toString(const AttributeSet& names) {
  std::string text = "{";
  const char* separator = "";
  for (const Attribute& name : names) {
    text += separator;
    text += name.empty() ? "\"\"" : name;
    separator = ", ";
  }
  return text + "}";
}

std::string toString(const Dependency& dependency) {
  return toString(dependency.first) + " -> " + toString(dependency.second);
}

}  // namespace fdkeeper
