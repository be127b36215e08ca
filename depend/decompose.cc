#include "depend/decompose.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "depend/lossless.h"
#include "depend/preserve.h"
#include "depend/projection.h"

namespace fdkeeper {

// The bounds. synthesize: the classes of closureClassesOf, a closure per
// dependency at worst, O(||G||) each (depend/minimum_cover.h); the containments
// through the classes holding each relation's rarest name, O(|G|^2 * N) at
// worst; the key, a closure per name of the schema, O(N * (N + ||G||)).
// splitToBcnf: per relation, a projection (P, or 2^kExactNames closures at
// most 12 names), a closure per distinct left side of the projection (at
// most B of them), and for each of kSplitCandidates violations a pass over
// the cover's dependencies within the relation. The work of the whole
// splitting is cut at its budget: a closure counts the names it starts
// from and reaches, a projection kProjectionWork times the names of the
// relation and of the minimal cover; Tsou and Fischer's search is closures
// too (one pass over the pairs of names: a pair that fails fails in every
// smaller relation, as closures only shrink).
// preservingBcnf: the 2^N parts of at most 10 names, checked together by
// visitComponentForms; the design of them all checked once, then one
// check per maximal part, at most C(N, N/2) of them.

namespace {

using Scratch = ClosureScratch;

Names unionOf(const Names& a, const Names& b) {
  Names both;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(both));
  return both;
}

Names without(const Names& a, const Names& b) {
  Names rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                      std::back_inserter(rest));
  return rest;
}

bool within(const Names& a, const Names& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

int count(const DependencyTable& t) {
  return t.leftBegin.empty() ? 0 : static_cast<int>(t.leftBegin.size()) - 1;
}

Names leftOf(const DependencyTable& t, int d) {
  return Names(t.lefts.begin() + t.leftBegin[d],
               t.lefts.begin() + t.leftBegin[d + 1]);
}

bool holdsAll(const Scratch& scratch, const Names& names) {
  return std::all_of(names.begin(), names.end(),
                     [&](int a) { return reached(scratch, a); });
}

Names allNames(std::size_t names) {
  Names all(names);
  for (std::size_t a = 0; a < names; ++a) all[a] = static_cast<int>(a);
  return all;
}

// Sorts a design into set order and drops repeats.
void settle(Design& design) {
  std::sort(design.begin(), design.end());
  design.erase(std::unique(design.begin(), design.end()), design.end());
}

Source sourceOf(const AttributeIndex& index, const DependencyTable& cover,
                const Design& design) {
  Source source;
  source.index = index;
  for (const Names& r : design) {
    source.componentNames.insert(source.componentNames.end(), r.begin(),
                                 r.end());
    source.componentBegin.push_back(
        static_cast<int>(source.componentNames.size()));
  }
  source.dependencies = cover;
  return source;
}

}  // namespace

Synthesis synthesize(const DependencyTable& cover, std::size_t names) {
  Synthesis result;
  Scratch scratch;
  // The classes as the minimum cover finds its own: a left side with no
  // name in a strongly connected part of two names or more is a class
  // alone, with no closure taken (ladder-5000 --decompose: 4.78e9
  // instructions with a closure per dependency, 1.30e9 so).
  for (const std::vector<int>& members : closureClassesOf(cover, names)) {
    SynthesisClass& k = result.classes.emplace_back();
    k.from = members;
    for (int d : members) {
      const Sides sides = sidesOf(cover, d);
      k.relation = unionOf(k.relation, unionOf(sides.left, sides.right));
    }
  }
  // A relation within another goes, of two equal ones the later; its
  // holder is the first kept relation holding it.
  const std::size_t classes = result.classes.size();
  std::vector<std::vector<int>> holders(names);
  for (std::size_t c = 0; c < classes; ++c) {
    for (int a : result.classes[c].relation) {
      holders[static_cast<std::size_t>(a)].push_back(static_cast<int>(c));
    }
  }
  const auto candidates = [&](const Names& r) -> const std::vector<int>& {
    int rarest = r.front();
    for (int a : r) {
      if (holders[static_cast<std::size_t>(a)].size() <
          holders[static_cast<std::size_t>(rarest)].size()) {
        rarest = a;
      }
    }
    return holders[static_cast<std::size_t>(rarest)];
  };
  std::vector<char> dropped(classes, 0);
  for (std::size_t c = 0; c < classes; ++c) {
    const Names& r = result.classes[c].relation;
    for (int j : candidates(r)) {
      const Names& other = result.classes[static_cast<std::size_t>(j)].relation;
      if (static_cast<std::size_t>(j) == c || !within(r, other)) continue;
      if (other.size() > r.size() || static_cast<std::size_t>(j) < c) {
        dropped[c] = 1;
        break;
      }
    }
  }
  for (std::size_t c = 0; c < classes; ++c) {
    SynthesisClass& k = result.classes[c];
    if (!dropped[c]) {
      result.design.push_back(k.relation);
      continue;
    }
    for (int j : candidates(k.relation)) {
      if (!dropped[static_cast<std::size_t>(j)] &&
          within(k.relation,
                 result.classes[static_cast<std::size_t>(j)].relation)) {
        k.within = j;
        break;
      }
    }
  }
  // A key: the names on no right side are in every key, so only a relation
  // holding them all can hold one.
  std::vector<char> made(names, 0);
  for (int a : cover.rights) made[static_cast<std::size_t>(a)] = 1;
  Names never;
  for (std::size_t a = 0; a < names; ++a) {
    if (!made[a]) never.push_back(static_cast<int>(a));
  }
  const Names all = allNames(names);
  bool held = false;
  for (const Names& r : result.design) {
    if (!within(never, r)) continue;
    computeClosure(cover, scratch, r, nullptr);
    if (scratch.reached.size() == names) {
      held = true;
      result.holder = r;
      break;
    }
  }
  if (!held) {
    // Name by name in byte order: the rest always determines every name,
    // since it determines the one left out. Whether it does meets only the
    // names of the one's linked part (depend/dependency_table.h), so the
    // closure starts from those alone.
    std::vector<char> in(names, 1);
    const std::vector<int> part = linkedParts(cover, names);
    std::vector<int> begin, members;
    indexByOneKey(names, part, begin, members);
    // A name made by a dependency whose left side is all in goes at once,
    // with no closure (memo-65536 --decompose: 16.3e9 instructions, 3.9e9
    // so), and so does one in the closure of the names on no right side,
    // which stay in (fan-2000: 1.82e9, 0.51e9 so).
    computeClosure(cover, scratch, never, nullptr);
    std::vector<char> fromNever(names, 0);
    for (int a : scratch.reached) fromNever[static_cast<std::size_t>(a)] = 1;
    std::vector<int> makerBegin, makers;
    indexByKey(names, cover.rightBegin, cover.rights, makerBegin, makers);
    const auto madeWithin = [&](std::size_t a) {
      for (int i = makerBegin[a]; i < makerBegin[a + 1]; ++i) {
        const int d = makers[static_cast<std::size_t>(i)];
        bool all = true;
        for (int j = cover.leftBegin[d]; all && j < cover.leftBegin[d + 1];
             ++j) {
          const auto b = static_cast<std::size_t>(cover.lefts[j]);
          all = in[b] != 0 && b != a;
        }
        if (all) return true;
      }
      return false;
    };
    Names rest;
    for (std::size_t a = 0; a < names; ++a) {
      if (!made[a]) continue;
      if (fromNever[a] || madeWithin(a)) {
        in[a] = 0;
        continue;
      }
      const auto p = static_cast<std::size_t>(part[a]);
      rest.clear();
      for (int i = begin[p]; i < begin[p + 1]; ++i) {
        const auto b =
            static_cast<std::size_t>(members[static_cast<std::size_t>(i)]);
        if (in[b] && b != a) rest.push_back(static_cast<int>(b));
      }
      const Names goal{static_cast<int>(a)};
      computeClosure(cover, scratch, rest, &goal);
      if (reached(scratch, static_cast<int>(a))) in[a] = 0;
    }
    for (std::size_t a = 0; a < names; ++a) {
      if (in[a]) result.key.push_back(static_cast<int>(a));
    }
    result.keyAdded = true;
    result.design.push_back(result.key);
  }
  settle(result.design);
  return result;
}

namespace {

// The left sides of the given dependencies, for the textbook's preference.
std::vector<Names> givenLefts(const DependencyTable& given) {
  std::vector<Names> lefts;
  lefts.reserve(static_cast<std::size_t>(count(given)));
  for (int d = 0; d < count(given); ++d) lefts.push_back(leftOf(given, d));
  settle(lefts);
  return lefts;
}

// A violation of BCNF in a relation: left -> right holds, and the closure
// of left within the relation, part, misses some name of it.
struct Violation {
  Names left, right, part;
};

// The work of one splitting: the relations waiting, in the order taken.
struct Splitter {
  const MinimumCover& cover;
  std::size_t names;
  Projector projector;
  Names used{};  // every name of the minimal cover
  std::vector<Names> given{};
  Scratch scratch{};
  std::size_t work = 0, budget = 0;
  std::size_t coverBudget = kCoverBudget;
  Splitting result{};

  bool spent() const { return work > budget; }

  // Computes the closure of start under the cover, counted by the names it
  // started from and reached.
  void close(const Names& start, const Names* goal) {
    computeClosure(cover.cover, scratch, start, goal);
    work += 1 + start.size() + scratch.reached.size();
  }

  // Returns the dependencies that hold on r, grouped by left side in set
  // order, or false past the projection budget on more than kExactNames.
  bool projected(const Names& r, std::vector<Sides>& grouped) {
    std::vector<Fd> fds;
    work += kProjectionWork * (r.size() + cover.minimal.lefts.size() +
                               cover.minimal.rights.size());
    if (within(used, r)) {
      const DependencyTable& t = cover.minimal;
      for (int d = 0; d < count(t); ++d) grouped.push_back(sidesOf(t, d));
      return true;
    }
    if (!project(projector, r, coverBudget, fds)) {
      if (r.size() > static_cast<std::size_t>(kExactNames)) return false;
      fds = projectBySubsets(cover.minimal, scratch, r);
    }
    for (Fd& fd : fds) {
      for (int& a : fd.left) a = r[static_cast<std::size_t>(a)];
      fd.right = r[static_cast<std::size_t>(fd.right)];
    }
    std::sort(fds.begin(), fds.end(), [](const Fd& a, const Fd& b) {
      return std::tie(a.left, a.right) < std::tie(b.left, b.right);
    });
    for (const Fd& fd : fds) {
      if (std::binary_search(fd.left.begin(), fd.left.end(), fd.right)) {
        continue;
      }
      if (grouped.empty() || grouped.back().left != fd.left) {
        grouped.push_back({fd.left, {}});
      }
      if (grouped.back().right.empty() ||
          grouped.back().right.back() != fd.right) {
        grouped.back().right.push_back(fd.right);
      }
    }
    return true;
  }

  // Returns the violations among the dependencies, the first
  // kSplitCandidates of them.
  std::vector<Violation> violations(const Names& r,
                                    const std::vector<Sides>& grouped) {
    std::vector<Violation> found;
    for (const Sides& d : grouped) {
      if (found.size() == kSplitCandidates || spent()) break;
      close(d.left, &r);
      if (holdsAll(scratch, r)) continue;
      Names part;
      for (int a : r) {
        if (reached(scratch, a)) part.push_back(a);
      }
      Names right;
      std::set_intersection(d.right.begin(), d.right.end(), r.begin(), r.end(),
                            std::back_inserter(right));
      found.push_back({d.left, right, part});
    }
    return found;
  }

  // Returns the violation to split on, by the preferences.
  const Violation& choose(const Names& r, const std::vector<Violation>& found) {
    // The dependencies of the minimum cover within r, as their names.
    const DependencyTable& t = cover.cover;
    std::vector<char> inR(names, 0);
    for (int a : r) inR[static_cast<std::size_t>(a)] = 1;
    std::vector<Names> inside;
    work += r.size() + t.lefts.size() + t.rights.size();
    for (int d = 0; d < count(t); ++d) {
      bool in = true;
      for (int i = t.leftBegin[d]; in && i < t.leftBegin[d + 1]; ++i) {
        in = inR[static_cast<std::size_t>(t.lefts[i])] != 0;
      }
      for (int i = t.rightBegin[d]; in && i < t.rightBegin[d + 1]; ++i) {
        in = inR[static_cast<std::size_t>(t.rights[i])] != 0;
      }
      if (in) inside.push_back(unionOf(leftOf(t, d), sidesOf(t, d).right));
    }
    std::size_t insideNames = 0;
    for (const Names& d : inside) insideNames += d.size();
    // Per name of r: 1 in the first part, 2 in the second, 3 in both.
    std::vector<char> side(names, 0);
    const auto keeps = [&](const Violation& v) {
      work += r.size() + insideNames;
      for (int a : r) side[static_cast<std::size_t>(a)] = 2;
      for (int a : v.part) side[static_cast<std::size_t>(a)] = 1;
      for (int a : v.left) side[static_cast<std::size_t>(a)] = 3;
      return std::all_of(inside.begin(), inside.end(), [&](const Names& d) {
        int common = 3;
        for (int a : d) common &= side[static_cast<std::size_t>(a)];
        return common != 0;
      });
    };
    const auto isGiven = [&](const Violation& v) {
      return std::binary_search(given.begin(), given.end(), v.left);
    };
    std::vector<char> keeping(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      keeping[i] = static_cast<char>(keeps(found[i]));
    }
    for (int round = 0; round < 3; ++round) {
      for (std::size_t i = 0; i < found.size(); ++i) {
        const bool fits = round == 0   ? keeping[i] && isGiven(found[i])
                          : round == 1 ? keeping[i] != 0
                                       : isGiven(found[i]);
        if (fits) return found[i];
      }
    }
    return found.front();
  }

  // Tsou and Fischer's search in r: returns true and the split, or false
  // with why r stays whole.
  bool tsouFischer(const Names& r, Split& split, Unsplit& why) {
    std::vector<char> in(names, 0);
    for (int a : r) in[static_cast<std::size_t>(a)] = 1;
    int last = -1;
    Names rest;
    for (int a : r) {
      for (int b : r) {
        if (a == b || !in[static_cast<std::size_t>(a)] ||
            !in[static_cast<std::size_t>(b)]) {
          continue;
        }
        if (spent()) {
          why = Unsplit::kWork;
          return false;
        }
        rest.clear();
        for (int c : r) {
          if (in[static_cast<std::size_t>(c)] && c != a && c != b) {
            rest.push_back(c);
          }
        }
        const Names goal{a};
        close(rest, &goal);
        if (reached(scratch, a)) {
          in[static_cast<std::size_t>(b)] = 0;
          last = a;
        }
      }
    }
    if (last < 0) {
      why = Unsplit::kTsouFischerBcnf;
      return false;
    }
    split.kind = SplitKind::kTsouFischer;
    split.relation = r;
    for (int c : r) {
      if (in[static_cast<std::size_t>(c)]) split.first.push_back(c);
    }
    split.right = {last};
    split.left = without(split.first, split.right);
    split.second = without(r, split.right);
    return true;
  }

  void run() {
    std::vector<Names> waiting{allNames(names)};
    std::size_t looked = 0;
    Design& design = result.design;
    while (!waiting.empty()) {
      const Names r = std::move(waiting.back());
      waiting.pop_back();
      // Of one name, or of two without an empty left side, r is in BCNF.
      if (r.size() <= 1 ||
          (r.size() == 2 && cover.cover.unconditional.empty())) {
        design.push_back(r);
        continue;
      }
      if (++looked > kSplitBudget || spent()) {
        result.unsplit.push_back(
            {r, spent() ? Unsplit::kWork : Unsplit::kSplitBudget});
        design.push_back(r);
        continue;
      }
      std::vector<Sides> grouped;
      Split split;
      if (!projected(r, grouped)) {
        Unsplit why = Unsplit::kWork;
        if (!tsouFischer(r, split, why)) {
          result.unsplit.push_back({r, why});
          design.push_back(r);
          continue;
        }
        // The first part is in BCNF as found; the rest goes on.
        design.push_back(split.first);
        waiting.push_back(split.second);
        result.splits.push_back(std::move(split));
        continue;
      }
      const std::vector<Violation> found = violations(r, grouped);
      if (found.empty()) {
        if (spent()) result.unsplit.push_back({r, Unsplit::kWork});
        design.push_back(r);
        continue;
      }
      const Violation& v = choose(r, found);
      split.relation = r;
      split.left = v.left;
      split.right = v.right;
      split.first = v.part;
      split.second = without(r, without(v.part, v.left));
      waiting.push_back(split.second);
      waiting.push_back(split.first);
      result.splits.push_back(std::move(split));
    }
    settle(design);
  }
};

}  // namespace

Splitting splitToBcnf(const Source& source, const MinimumCover& cover,
                      const SplitBudgets& budgets) {
  const std::size_t names = source.index.names.size();
  Splitter splitter{cover, names, projectorOf(cover.minimal, names)};
  splitter.budget =
      budgets.work + budgets.workPerName * (names + cover.minimal.lefts.size() +
                                            cover.minimal.rights.size());
  splitter.coverBudget = budgets.cover;
  Names used(cover.minimal.lefts);
  used.insert(used.end(), cover.minimal.rights.begin(),
              cover.minimal.rights.end());
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  splitter.used = used;
  splitter.given = givenLefts(source.dependencies);
  splitter.run();
  return std::move(splitter.result);
}

DesignCheck checkDesign(const AttributeIndex& index,
                        const DependencyTable& cover, const Design& design,
                        bool withForms) {
  DesignCheck check;
  const Source source = sourceOf(index, cover, design);
  if (withForms) {
    visitComponentForms(
        source, [&](const NumberedForm& form) { check.forms.push_back(form); });
  }
  check.lossless = chaseSource(source, true).allA >= 0;
  forEachLoss(source, false,
              [&](int d, const LostReach&) { check.lost.push_back(d); });
  std::sort(check.lost.begin(), check.lost.end());
  return check;
}

PreservingDesign preservingBcnf(const AttributeIndex& index,
                                const DependencyTable& cover) {
  PreservingDesign result;
  const std::size_t names = index.names.size();
  if (names > kPreservingNames) return result;
  // Every part of one name is in BCNF, and of two when no left side is
  // empty ({} -> A breaks BCNF in {A, B}); the others are asked.
  const std::size_t sure = cover.unconditional.empty() ? 2 : 1;
  Design small, asked;
  for (std::uint32_t set = 1; set < (std::uint32_t{1} << names); ++set) {
    Names part;
    for (std::size_t a = 0; a < names; ++a) {
      if (set >> a & 1u) part.push_back(static_cast<int>(a));
    }
    (part.size() <= sure ? small : asked).push_back(part);
  }
  settle(asked);
  Design bcnf = small;
  bool decided = true;
  std::size_t i = 0;
  visitComponentForms(sourceOf(index, cover, asked),
                      [&](const NumberedForm& form) {
                        if (form.least != form.most) decided = false;
                        if (form.least == NormalForm::kBCNF) {
                          bcnf.push_back(asked[i]);
                        }
                        ++i;
                      });
  if (!decided) {
    result.answer = Preserving::kUndecided;
    return result;
  }
  // With no names, the one relation is empty, and in BCNF.
  if (names == 0) bcnf.emplace_back();
  settle(bcnf);
  const auto holds = [&](const Design& design) {
    const DesignCheck check = checkDesign(index, cover, design, false);
    return check.lossless && check.lost.empty();
  };
  if (!holds(bcnf)) {
    result.answer = Preserving::kNone;
    return result;
  }
  Design design;
  for (const Names& r : bcnf) {
    const bool maximal = std::none_of(
        bcnf.begin(), bcnf.end(),
        [&](const Names& o) { return o.size() > r.size() && within(r, o); });
    if (maximal) design.push_back(r);
  }
  for (std::size_t k = 0; k < design.size();) {
    Design fewer = design;
    fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(k));
    if (!fewer.empty() && holds(fewer)) {
      design = std::move(fewer);
    } else {
      ++k;
    }
  }
  // The design given is checked as given, not taken from the argument.
  if (!holds(design)) {
    result.answer = Preserving::kUndecided;
    return result;
  }
  result.answer = Preserving::kFound;
  result.design = std::move(design);
  return result;
}

}  // namespace fdkeeper
