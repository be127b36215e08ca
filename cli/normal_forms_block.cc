/*
 * Turns decided normal forms into the text of the block. A finished report of name sets and a
 * numbered source visited relation by relation go through the same templates, which take the text
 * of sets from SetText or NumberText. Each relation gets its form line, its keys line and, if it
 * has one, its violation. Both entry points fold the bounds of the components, but not those of
 * the schema, into the closing decomposition line.
 */
#include "cli/normal_forms_block.h"

#include <algorithm>
#include <string>
#include <vector>

#include "depend/format.h"

namespace fdkeeper {

namespace {

// kBCNF leaves the switch for the last return, so every path returns a name.
const char* nameOf(NormalForm form) {
  switch (form) {
    case NormalForm::k1NF:
      return "1NF";
    case NormalForm::k2NF:
      return "2NF";
    case NormalForm::k3NF:
      return "3NF";
    case NormalForm::kBCNF:
      break;
  }
  return "BCNF";
}

// Needs the enumerators consecutive and in rising order, and a form below kBCNF, which has none
// above it; formText checks that before the call.
NormalForm above(NormalForm form) {
  return static_cast<NormalForm>(static_cast<int>(form) + 1);
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// Returns the form, or "undetermined: " with what is known and why not more.
std::string formText(NormalForm least, NormalForm most, Limit limit) {
  // least and most bound the true form: once they meet it is decided, and limit is not read.
  if (least == most) return nameOf(least);
  std::string text = "undetermined: ";
  // A most below BCNF means the next form is ruled out. Bounds 2NF and 3NF read "undetermined: not
  // BCNF; 3NF not decided", then ", 2NF holds" and the limit.
  if (most != NormalForm::kBCNF) {
    text += std::string("not ") + nameOf(above(most)) + "; ";
  }
  text += nameOf(most);
  text += " not decided";
  if (least != NormalForm::k1NF) {
    text += std::string(", ") + nameOf(least) + " holds";
  }
  switch (limit) {
    case Limit::kKeys:
      text += " within the first " + counted(kKeyBudget, "key", "keys");
      break;
    case Limit::kWork:
      text += " within " + std::to_string(kWorkBudget) + " steps of closure";
      break;
    case Limit::kNames:
      text +=
          " for a relation of over " + counted(kExactNames, "name", "names") +
          " whose dependencies project to over " + std::to_string(kCoverBudget);
      break;
    // The decomposition line passes kNone, since its bounds are folded from several components and
    // carry no single limit.
    case Limit::kNone:
      text += " in some component";
      break;
  }
  return text;
}

// The text of sets and single names, from the data model's sets or from the
// numbers of a source, whose names come from its index only as printed.
struct SetText {
  std::string operator()(const AttributeSet& set) const {
    return toString(set);
  }
  std::string one(const Attribute& name) const {
    return toString(AttributeSet{name});
  }
};

// Holds the index by reference, so the index must outlive it.
struct NumberText {
  const AttributeIndex& index;
  std::string operator()(const std::vector<int>& numbers) const {
    return namesText(index, numbers);
  }
  // A list of one number, so that a single name prints in the same form as a set.
  std::string one(int a) const { return (*this)(std::vector<int>{a}); }
};

template <typename Form, typename Text>
void writeKeys(std::ostream& out, const Form& form, const Text& text) {
  std::string line = "  keys ";
  const std::size_t shown = std::min(form.keys.size(), kPrintedKeys);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) line += ", ";
    line += text(form.keys[i]);
  }
  // The order of the cases matters: a search that stopped at the first key is reported as such
  // whatever keysCut says. After that, a cut list that reached kKeyBudget was stopped by the count
  // of keys, and a shorter one by the work budget.
  if (!form.keysSearched) {
    line += "; list cut: the search stopped at the first key";
  } else if (form.keysCut && form.keys.size() >= kKeyBudget) {
    line += "; list cut: " + std::to_string(shown) + " shown of the first " +
            counted(form.keys.size(), "key", "keys") +
            " found, and there are more";
  } else if (form.keysCut) {
    line += "; list cut: " + std::to_string(shown) + " shown of " +
            counted(form.keys.size(), "key", "keys") +
            " found before the search stopped within " +
            std::to_string(kWorkBudget) + " steps of closure";
  } else if (shown < form.keys.size()) {
    // The search was complete and only printing stops short: 100 keys give "64 of 100 keys shown".
    line += "; list cut: " + std::to_string(shown) + " of " +
            counted(form.keys.size(), "key", "keys") + " shown";
  }
  out << line << '\n';
}

template <typename Witness, typename Text>
void writeWitness(std::ostream& out, const Witness& w, const Text& text) {
  const std::string left = text(w.left);
  out << "  not " << nameOf(w.violated) << ": " << left << " -> "
      << text.one(w.right) << "; ";
  // Only this case reads w.key, and only the cases below read w.missed. 2NF fails through a part
  // of a key, while 3NF and BCNF both fail through a left side that is no superkey. Only 3NF adds
  // that the right side is in no key, because BCNF allows no such exception.
  if (w.violated == NormalForm::k2NF) {
    out << left << " is a proper part of the key " << text(w.key) << ", and "
        << text.one(w.right) << " is in no key\n";
    return;
  }
  out << left << " is no superkey: its closure misses " << text.one(w.missed);
  if (w.violated == NormalForm::k3NF) {
    out << ", and " << text.one(w.right) << " is in no key";
  }
  out << '\n';
}

template <typename Form, typename Text>
void writeRelation(std::ostream& out, const char* prefix, const Form& form,
                   const Text& text) {
  out << prefix << text(form.relation) << ": "
      << formText(form.least, form.most, form.limit) << '\n';
  writeKeys(out, form, text);
  if (form.hasWitness) writeWitness(out, form.witness, text);
}

}  // namespace

void writeNormalForms(std::ostream& out, const NormalFormReport& report) {
  // BCNF is the highest form, so it is the neutral start of the minimum; with no components the
  // decomposition reads BCNF.
  NormalForm least = NormalForm::kBCNF;
  NormalForm most = NormalForm::kBCNF;
  const SetText text;
  for (const RelationForm& form : report.components) {
    writeRelation(out, "", form, text);
    least = std::min(least, form.least);
    most = std::min(most, form.most);
  }
  writeRelation(out, "schema ", report.schema, text);
  out << "decomposition: " << formText(least, most, Limit::kNone) << '\n';
}

// Writes each relation as it is decided rather than holding them all.
void writeNormalFormsBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  NormalForm least = NormalForm::kBCNF;
  NormalForm most = NormalForm::kBCNF;
  // componentBegin has one entry more than there are components, so it must not be empty or the
  // subtraction would wrap.
  std::size_t left = source.componentBegin.size() - 1;
  const NumberText text{source.index};
  // Relies on the visit giving the components first and the schema last. The countdown tells them
  // apart, and the schema returns before it can lower the bounds of the decomposition.
  visitNormalForms(source, [&](const NumberedForm& form) {
    if (left == 0) {
      writeRelation(out, "schema ", form, text);
      return;
    }
    --left;
    writeRelation(out, "", form, text);
    least = std::min(least, form.least);
    most = std::min(most, form.most);
  });
  out << "decomposition: " << formText(least, most, Limit::kNone) << '\n';
}

}  // namespace fdkeeper
