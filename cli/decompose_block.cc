/*
 * Prints two designs for the source's names, a 3NF synthesis and a BCNF splitting, and then
 * whether a design exists that is lossless, in BCNF and preserving. The work rests on one minimum
 * cover, computed first: the engine's functions take it, and Writer prints dependencies by their
 * number in it. Each of the two designs goes through checkDesign, and its forms, join and losses
 * are printed from that check. The check of the split design is used again at the end, where it
 * can spare the last search.
 */
#include "cli/decompose_block.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/normal_forms_block.h"
#include "depend/decompose.h"
#include "depend/format.h"
#include "depend/minimum_cover.h"

namespace fdkeeper {

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// Holds references, not copies, so the stream, index and cover must outlive it. A dependency
// number passed to it counts within the cover, not within the source's own table.
struct Writer {
  std::ostream& out;
  const AttributeIndex& index;
  const DependencyTable& cover;

  std::string set(const Names& names) const { return namesText(index, names); }
  std::string dependency(int d) const {
    std::string text;
    appendDependency(text, index, cover, d);
    return text;
  }
  std::string sets(const Design& design) const {
    std::string text;
    for (const Names& r : design) {
      if (!text.empty()) text += ", ";
      text += set(r);
    }
    return text;
  }

  // The forms as the engine found them: the least form every relation
  // reaches for certain, and the relations that reach BCNF.
  void forms(const Design& design, const DesignCheck& check,
             NormalForm wanted) const {
    // least and most bound the form of a relation, and the comparisons need NormalForm to run from
    // weaker to stronger. With BCNF wanted, least 3NF and most BCNF lands in open, while most 3NF
    // lands in below.
    Design bcnf, below, open;
    for (std::size_t i = 0; i < design.size(); ++i) {
      const NumberedForm& form = check.forms[i];
      if (form.least == NormalForm::kBCNF) bcnf.push_back(design[i]);
      if (form.least < wanted && form.most >= wanted) open.push_back(design[i]);
      if (form.most < wanted) below.push_back(design[i]);
    }
    const char* name = wanted == NormalForm::kBCNF ? "BCNF" : "3NF";
    if (below.empty() && open.empty()) {
      out << "  " << name << ": every relation";
    } else {
      if (!below.empty()) out << "  not " << name << ": " << sets(below);
      if (!open.empty()) {
        // Both lists can appear on one line, so the separator depends on whether below has already
        // started it.
        out << (below.empty() ? "  " : "; ") << name
            << " not decided: " << sets(open);
      }
    }
    // With BCNF wanted, the part above has already said this.
    if (wanted != NormalForm::kBCNF) {
      out << "; BCNF: "
          << (bcnf.empty()                   ? std::string("none")
              : bcnf.size() == design.size() ? std::string("every relation")
                                             : sets(bcnf));
    }
    out << '\n';
  }

  void joinAndLosses(const DesignCheck& check) const {
    out << (check.lossless ? "  lossless join\n" : "  lossy join\n");
    if (check.lost.empty()) {
      out << "  preserves every dependency\n";
      return;
    }
    for (int d : check.lost) out << "  lost: " << dependency(d) << '\n';
  }

  void keys(const Names& relation, const NumberedForm& form) const {
    std::string line = "  " + set(relation) + ": keys ";
    const std::size_t shown = std::min(form.keys.size(), kPrintedKeys);
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) line += ", ";
      line += set(form.keys[i]);
    }
    // The mark covers a list the engine cut, a search it did not make, and keys left out here by
    // the print limit.
    if (form.keysCut || !form.keysSearched || shown < form.keys.size()) {
      line += "; list cut";
    }
    out << line << '\n';
  }
};

void writeSynthesis(const Writer& w, const Synthesis& synthesis,
                    const DesignCheck& check) {
  w.out << "3NF synthesis (Bernstein): a relation per class of left sides "
           "with one closure\n";
  for (const SynthesisClass& k : synthesis.classes) {
    w.out << "  " << w.set(k.relation) << " from ";
    for (std::size_t i = 0; i < k.from.size(); ++i) {
      if (i > 0) w.out << ", ";
      w.out << w.dependency(k.from[i]);
    }
    // within is an index into classes, and a negative one means the class was not dropped.
    if (k.within >= 0) {
      w.out << "; dropped, within "
            << w.set(synthesis.classes[static_cast<std::size_t>(k.within)]
                         .relation);
    }
    w.out << '\n';
  }
  // keyAdded tells which field to read, key or holder.
  if (synthesis.keyAdded) {
    w.out << "  " << w.set(synthesis.key)
          << " added, a key, as no relation holds one\n";
  } else {
    w.out << "  " << w.set(synthesis.holder)
          << " holds a key, so none is added\n";
  }
  w.forms(synthesis.design, check, NormalForm::k3NF);
  w.joinAndLosses(check);
}

void writeSplitting(const Writer& w, const Splitting& splitting,
                    const DesignCheck& check) {
  w.out << "BCNF by splitting: R on X -> Y (X no superkey of R) into X+ "
           "within R, and R less what X+ adds to X\n";
  w.out << "  preferred: a split that keeps each dependency of the minimum "
           "cover within R inside one part, then X a left side as given, then "
           "the first in set order\n";
  for (const Split& s : splitting.splits) {
    w.out << "  split " << w.set(s.relation);
    if (s.kind == SplitKind::kTsouFischer) {
      w.out << " (past the projection budget, by Tsou and Fischer)";
    }
    w.out << " on " << w.set(s.left) << " -> " << w.set(s.right) << ": "
          << w.set(s.first) << " and " << w.set(s.second) << '\n';
  }
  // The first reason is a result, that the relation is in BCNF; the other two are limits reached,
  // which leave it unsplit without settling its form.
  for (const auto& [relation, why] : splitting.unsplit) {
    w.out << "  " << w.set(relation);
    switch (why) {
      case Unsplit::kTsouFischerBcnf:
        w.out << ": past the projection budget, in BCNF by Tsou and Fischer:"
                 " no A, B in it with A in the closure of the rest\n";
        break;
      case Unsplit::kWork:
        w.out << ": not split further, past the work budget\n";
        break;
      case Unsplit::kSplitBudget:
        w.out << ": not split further, past "
              << counted(kSplitBudget, "relation", "relations") << '\n';
        break;
    }
  }
  // Relation i is matched with forms[i], so check must come from checkDesign on this same design.
  for (std::size_t i = 0; i < splitting.design.size(); ++i) {
    w.keys(splitting.design[i], check.forms[i]);
  }
  w.forms(splitting.design, check, NormalForm::kBCNF);
  w.joinAndLosses(check);
}

// Asks for least, so a relation whose form is not decided counts against the design. An empty
// design passes.
bool allBcnf(const DesignCheck& check) {
  return std::all_of(
      check.forms.begin(), check.forms.end(),
      [](const NumberedForm& f) { return f.least == NormalForm::kBCNF; });
}

}  // namespace

void writeDecomposeBlock(std::ostream& out, const Sections& sections) {
  const Source& source = sections.source;
  const std::size_t names = source.index.names.size();
  const MinimumCover cover = minimumCover(source.dependencies, names);
  const Writer w{out, source.index, cover.cover};
  // An empty offset table counts as no dependencies; otherwise its size is one more than their
  // number.
  const std::size_t size =
      cover.cover.leftBegin.empty() ? 0 : cover.cover.leftBegin.size() - 1;
  out << "designs for the schema (" << counted(names, "name", "names")
      << "; the components play no part) under the minimum cover ("
      << counted(size, "dependency", "dependencies") << ")\n";

  const Synthesis synthesis = synthesize(cover.cover, names);
  writeSynthesis(w, synthesis,
                 checkDesign(source.index, cover.cover, synthesis.design));

  const Splitting splitting = splitToBcnf(source, cover);
  const DesignCheck split =
      checkDesign(source.index, cover.cover, splitting.design);
  writeSplitting(w, splitting, split);

  out << "a lossless BCNF design that preserves every dependency (decided "
         "up to "
      << kPreservingNames << " names): ";
  // A split design that passes all three tests is itself the answer, so preservingBcnf need not
  // run. A failed test proves nothing, as another design may still pass.
  if (allBcnf(split) && split.lossless && split.lost.empty()) {
    out << "the split design\n";
    return;
  }
  const PreservingDesign preserving = preservingBcnf(source.index, cover.cover);
  switch (preserving.answer) {
    case Preserving::kFound:
      out << w.sets(preserving.design) << '\n';
      break;
    case Preserving::kNone:
      out << "none\n";
      break;
    case Preserving::kTooLarge:
      out << "not decided, more than " << kPreservingNames << " names\n";
      break;
    // Unlike kNone, this answer and kTooLarge leave the question open.
    case Preserving::kUndecided:
      out << "not decided, the form of some part left undetermined\n";
      break;
  }
}

}  // namespace fdkeeper
