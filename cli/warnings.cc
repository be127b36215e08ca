#include "cli/warnings.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "depend/format.h"

// Cost: the names are walked once per check, by number, and the names alike
// but for case and blank bytes grouped in an ordered map: O(n log n) time
// and O(n) memory for n names, the lines kept and counted apart.

namespace fdkeeper {

namespace {

std::string shown(const Attribute& name) {
  return toString(AttributeSet{name});
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// Bytes that stand unseen at the ends of a name pasted from a table or a PDF
// (spaces are trimmed already): returns how many end the text at its start
// or its end (0 when none) and sets word to what they are.
const char* blankWord(unsigned char byte) {
  if (byte == '\t') return "a tab";
  if (byte == '\r') return "a carriage return";
  if (byte == 0xA0) return "a no-break space";
  return "a control byte";
}

bool blank(unsigned char byte) { return byte < 0x20 || byte == 0xA0; }

std::size_t blankAtStart(std::string_view text, const char** word) {
  if (text.empty()) return 0;
  const auto byte = static_cast<unsigned char>(text[0]);
  // The no-break space in UTF-8 is C2 A0.
  if (byte == 0xC2 && text.size() > 1 &&
      static_cast<unsigned char>(text[1]) == 0xA0) {
    *word = blankWord(0xA0);
    return 2;
  }
  *word = blankWord(byte);
  return blank(byte) || byte == ' ' ? 1 : 0;
}

std::size_t blankAtEnd(std::string_view text, const char** word) {
  if (text.empty()) return 0;
  const auto byte = static_cast<unsigned char>(text.back());
  *word = blankWord(byte);
  if (byte == 0xA0 && text.size() > 1 &&
      static_cast<unsigned char>(text[text.size() - 2]) == 0xC2) {
    return 2;
  }
  return blank(byte) || byte == ' ' ? 1 : 0;
}

// The name without the blank bytes at its ends, and the words for them.
struct Trimmed {
  std::string_view core;
  std::string edges;  // "a tab at its end", empty when the name has none
};

Trimmed trimBlanks(std::string_view name) {
  Trimmed trimmed{name, ""};
  const char* word = nullptr;
  const char* startWord = nullptr;
  const char* endWord = nullptr;
  std::size_t length = 0;
  while ((length = blankAtStart(trimmed.core, &word)) > 0) {
    if (startWord == nullptr) startWord = word;
    trimmed.core.remove_prefix(length);
  }
  while ((length = blankAtEnd(trimmed.core, &word)) > 0) {
    if (endWord == nullptr) endWord = word;
    trimmed.core.remove_suffix(length);
  }
  // A name of spaces and a tab has its tab at both ends: say it once.
  if (startWord != nullptr) {
    trimmed.edges = std::string(startWord) + " at its start";
  }
  if (endWord != nullptr && !trimmed.core.empty()) {
    if (!trimmed.edges.empty()) trimmed.edges += " and ";
    trimmed.edges += std::string(endWord) + " at its end";
  }
  return trimmed;
}

// Lower case for the ASCII letters and the letters of ISO 8859-2, in which
// the capitals stand 0x20 below their small letters (0x10 in the A1-AF row).
std::string folded(std::string_view text) {
  std::string fold(text);
  for (char& c : fold) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') ||
        (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
      c = static_cast<char>(byte + 0x20);
    } else if (byte == 0xA1 || byte == 0xA3 || byte == 0xA5 || byte == 0xA6 ||
               (byte >= 0xA9 && byte <= 0xAC) || byte == 0xAE || byte == 0xAF) {
      c = static_cast<char>(byte + 0x10);
    }
  }
  return fold;
}

// True when the name holds bytes above 0x7F and all of them form UTF-8
// sequences: text saved as UTF-8 and read here one byte a letter.
bool looksLikeUtf8(std::string_view name) {
  bool multibyte = false;
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    std::size_t more = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      more = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      more = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      if (i + k >= name.size() ||
          (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    multibyte = true;
    i += more + 1;
  }
  return multibyte;
}

bool capitals(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c >= 'A' && c <= 'Z';
  });
}

struct Finder {
  const Sections& sections;
  const Reading& reading;
  // Every name of the source, ascending; a name's number is its position.
  const std::vector<Attribute>& schema;
  std::vector<Warning> warnings;
  bool components = false;  // some component holds a name besides ""

  void add(std::size_t line, std::string text) {
    warnings.push_back({line, std::move(text)});
  }
  // The first line the name stands on, in a component if it is in one.
  std::size_t firstLine(std::size_t n) const {
    const std::size_t line = reading.componentLineOf[n];
    return line != 0 ? line : reading.dependencyLineOf[n];
  }

  void lineMarks();
  void sectionsFound();
  void twins();
  void outsideComponents();
  void utf8();
  void notation();
};

void Finder::lineMarks() {
  static const struct {
    LineKind kind;
    const char* text;
  } kinds[] = {
      {LineKind::kEmptyFirst,
       "empty: the first line is the whole component section, so the lines "
       "after it are read as dependencies"},
      {LineKind::kSpaces,
       "a line of spaces is not empty: read as a component of the empty name "
       "\"\", and the components go on"},
      {LineKind::kDependencySpaces,
       "a line of spaces is not empty: read as the empty dependency, and the "
       "dependencies go on"},
      {LineKind::kNoArrow,
       "no \"->\": read as the empty dependency, which says nothing"},
      {LineKind::kSeveralArrows,
       "more than one \"->\": read as the empty dependency, which says "
       "nothing"},
      {LineKind::kOtherArrow,
       "\"=>\" or a Unicode arrow instead of \"->\": read as the empty "
       "dependency, which says nothing"},
      {LineKind::kNul,
       "a NUL byte ends the line there: the rest of it is not read"},
      {LineKind::kCut,
       "longer than 31999 bytes: cut there, and no line after it is read"},
  };
  for (const auto& kind : kinds) {
    const LineMarks& marks = reading[kind.kind];
    for (std::size_t line : marks.lines) add(line, kind.text);
    if (marks.count > marks.lines.size()) {
      add(0,
          counted(marks.count - marks.lines.size(), "more line", "more lines") +
              " like line " + std::to_string(marks.lines.back()) +
              (marks.count - marks.lines.size() == 1 ? " is" : " are") +
              " not listed");
    }
  }
  if (reading.unreadLines > 0) {
    add(reading.firstUnread,
        counted(reading.unreadLines, "line", "lines") +
            " after the empty line that ends the dependencies " +
            (reading.unreadLines == 1 ? "is" : "are") + " not read");
  }
}

void Finder::sectionsFound() {
  const Source& source = sections.source;
  const std::vector<int>& begin = source.componentBegin;
  // The empty name sorts first, so a component holds another name when its
  // last one is not empty.
  for (std::size_t c = 0; c + 1 < begin.size() && !components; ++c) {
    components = begin[c] < begin[c + 1] &&
                 !schema[source.componentNames[begin[c + 1] - 1]].empty();
  }
  const std::vector<int>& lefts = source.dependencies.leftBegin;
  bool dependencies = false;
  for (std::size_t d = 0; d + 1 < lefts.size() && !dependencies; ++d) {
    dependencies = lefts[d] < lefts[d + 1];
  }
  if (!components)
    add(0, "no components: the first lines name them, one a line");
  if (!dependencies) {
    add(0,
        "no dependencies: they come after the components and an empty line, "
        "one a line, as A,B->C");
  }
  const LineMarks& arrows = reading[LineKind::kComponentArrow];
  if (arrows.count == 1) {
    add(arrows.lines.front(),
        "\"->\" in a component line: read as part of a name; is the empty "
        "line before the dependencies missing?");
  } else if (arrows.count > 1) {
    add(arrows.lines.front(),
        "\"->\" in " + std::to_string(arrows.count) +
            " component lines, the first here: read as part of a name; "
            "is the empty line before the dependencies missing?");
  }
}

void Finder::twins() {
  // Names alike but for letter case and blank bytes at their ends, each group
  // in the order of the lines the names first stand on.
  std::map<std::string, std::vector<std::pair<std::size_t, const Attribute*>>>
      groups;
  for (std::size_t n = 0; n < schema.size(); ++n) {
    if (schema[n].empty()) continue;
    groups[folded(trimBlanks(schema[n]).core)].emplace_back(firstLine(n),
                                                            &schema[n]);
  }
  for (auto& [key, names] : groups) {
    // On one line, the name without blank bytes is the one the others
    // differ from.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      const bool aBlank = !trimBlanks(*a.second).edges.empty();
      const bool bBlank = !trimBlanks(*b.second).edges.empty();
      return std::tie(a.first, aBlank, *a.second) <
             std::tie(b.first, bBlank, *b.second);
    });
    const Attribute& first = *names.front().second;
    const Trimmed firstTrimmed = trimBlanks(first);
    if (!firstTrimmed.edges.empty() && names.size() == 1) {
      add(names.front().first, shown(first) + " has " + firstTrimmed.edges +
                                   ", which belongs to the name");
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
      const Attribute& name = *names[i].second;
      const Trimmed trimmed = trimBlanks(name);
      std::string how;
      if (trimmed.core != firstTrimmed.core) how = "letter case";
      const std::string& edges =
          !trimmed.edges.empty() ? trimmed.edges : firstTrimmed.edges;
      if (!edges.empty() && trimmed.edges != firstTrimmed.edges) {
        if (!how.empty()) how += " and ";
        how += edges;
      }
      add(names[i].first, shown(name) + " differs from " + shown(first) +
                              " (line " + std::to_string(names.front().first) +
                              ") only in " + how);
    }
  }
}

void Finder::outsideComponents() {
  for (std::size_t n = 0; n < schema.size(); ++n) {
    if (reading.componentLineOf[n] != 0) continue;
    add(reading.dependencyLineOf[n],
        shown(schema[n]) + " is in no component (this can be meant)");
  }
}

void Finder::utf8() {
  std::size_t first = 0;
  const Attribute* example = nullptr;
  std::size_t count = 0;
  for (std::size_t n = 0; n < schema.size(); ++n) {
    if (!looksLikeUtf8(schema[n])) continue;
    const std::size_t line = firstLine(n);
    if (count++ == 0 || line < first) {
      first = line;
      example = &schema[n];
    }
  }
  if (count == 0) return;
  add(first, shown(*example) +
                 (count == 1 ? " holds"
                             : " and " + counted(count - 1, "more name hold",
                                                 "more names hold")) +
                 " bytes that look like UTF-8 text; the source is read as "
                 "ISO 8859-2, one byte a letter");
}

void Finder::notation() {
  const Attribute* single = nullptr;
  const Attribute* longer = nullptr;
  AttributeSet singles;
  for (const Attribute& name : schema) {
    if (name.empty()) continue;
    if (!capitals(name)) return;
    if (name.size() == 1) singles.insert(name);
  }
  for (const Attribute& name : schema) {
    if (name.size() < 2) continue;
    for (const Attribute& letter : singles) {
      if (name.find(letter) == std::string::npos) continue;
      single = &letter;
      longer = &name;
      break;
    }
    if (longer != nullptr) break;
  }
  if (longer == nullptr) return;
  std::string commas;
  for (char letter : *longer) {
    if (!commas.empty()) commas += ',';
    commas += letter;
  }
  add(0,
      "every name is capital letters, and " + shown(*single) +
          " also stands inside " + shown(*longer) + ": if " + shown(*longer) +
          " means single-letter names, write them with commas, as " + commas);
}

}  // namespace

std::vector<Warning> findWarnings(const Sections& sections) {
  const Reading& reading = sections.reading;
  Finder finder{sections, reading, sections.source.index.names, {}};
  if (reading.lines == 0) {
    finder.add(0, "empty: no components and no dependencies");
    return finder.warnings;
  }
  finder.sectionsFound();
  finder.lineMarks();
  finder.twins();
  // Without components, every name would be outside them.
  if (finder.components) finder.outsideComponents();
  finder.utf8();
  finder.notation();
  std::stable_sort(
      finder.warnings.begin(), finder.warnings.end(),
      [](const Warning& a, const Warning& b) { return a.line < b.line; });
  return finder.warnings;
}

void writeWarningsBlock(std::ostream& out, const Sections& sections) {
  const std::vector<Warning> warnings = findWarnings(sections);
  for (const Warning& warning : warnings) {
    if (warning.line == 0) {
      out << "source: ";
    } else {
      out << "line " << warning.line << ": ";
    }
    out << warning.text << '\n';
  }
  if (warnings.empty()) {
    out << "no warnings\n";
  } else {
    out << counted(warnings.size(), "warning", "warnings") << '\n';
  }
}

}  // namespace fdkeeper
