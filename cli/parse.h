// Parsers that turn one line of a source file into a value of the data model,
// and the string helpers they share. Parsing never fails: a line of the wrong
// shape still yields a value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "depend/types.h"

namespace fdkeeper {

// Returns text without its leading and trailing spaces (0x20 only; tabs stay).
std::string trim(const std::string& text);

// Returns how many times pattern occurs in text, counting non-overlapping
// matches from the left. pattern must not be empty.
int countString(const std::string& text, const std::string& pattern);

// Returns the trimmed pieces of text between occurrences of delimiter: one more
// piece than there are occurrences, an empty piece where two touch.
std::vector<std::string> split(const std::string& text,
                               const std::string& delimiter);

// Calls take(name) for each comma-separated name of list, trimmed, left to
// right: one more than there are commas, an empty name where two touch. The
// views point into list. One pass over list, with no allocation: the run
// reads every name of a source through it.
template <typename Take>
void forEachName(std::string_view list, Take&& take) {
  const char* at = list.data();
  const char* const end = at + list.size();
  for (;;) {
    const char* first = at;
    while (at != end && *at != ',') ++at;
    const char* last = at;
    while (first != last && *first == ' ') ++first;
    while (last != first && last[-1] == ' ') --last;
    take(std::string_view(first, static_cast<std::size_t>(last - first)));
    if (at == end) return;
    ++at;
  }
}

// Appends to names the names forEachName gives.
void splitNames(std::string_view list, std::vector<std::string_view>& names);

// Sets left and right to the two sides of a dependency line and returns true
// when it holds exactly one "->"; returns false otherwise, for a line that
// gives the empty dependency.
bool splitSides(std::string_view line, std::string_view& left,
                std::string_view& right);

// Returns the component a line names: its comma-separated names, trimmed. A
// line without a comma gives a component of its one trimmed name.
AttributeSet readDecomp(const std::string& line);

// Returns the dependency a line names: comma-separated names on both sides of
// exactly one "->". A line with no "->" or with several gives the empty
// dependency; an empty side gives the empty name.
Dependency readDependency(const std::string& line);

}  // namespace fdkeeper
