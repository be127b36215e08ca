// The closure with its derivation, the minimum cover with its steps and the
// projections against the models of tests/reference/cover_model.h, on
// thousands of small sources drawn from fixed seeds: every derivation and
// every step replayed literally, every cover checked for each property and
// its size held to the fewest possible. A failure names its seed and prints
// its source.
#include <gtest/gtest.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/parse.h"
#include "depend/derivation.h"
#include "depend/minimum_cover.h"
#include "depend/projected.h"
#include "depend/projection.h"
#include "depend/source.h"
#include "tests/reference/cover_model.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

using cover_model::Mask;
using cover_model::MaskFd;
using cover_model::MaskFds;
using cover_model::maskOf;
using cover_model::namesOf;
using testing_support::describe;
using testing_support::Draw;

constexpr std::uint32_t kFirstSeed = 20261218;

int count(Mask m) { return static_cast<int>(std::bitset<64>(m).count()); }

MaskFd fdOf(const Sides& s) { return {maskOf(s.left), maskOf(s.right)}; }

MaskFds fdsOf(const DependencyTable& t) {
  MaskFds fds;
  for (int d = 0; d + 1 < static_cast<int>(t.leftBegin.size()); ++d) {
    Mask left = 0, right = 0;
    for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
      left |= Mask{1} << t.lefts[i];
    }
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      right |= Mask{1} << t.rights[i];
    }
    fds.push_back({left, right});
  }
  return fds;
}

MaskFds fdsOf(const std::vector<Sides>& sides) {
  MaskFds fds;
  for (const Sides& s : sides) fds.push_back(fdOf(s));
  return fds;
}

std::string show(Mask m) {
  std::string text;
  for (int a : namesOf(m))
    text += (text.empty() ? "" : ",") + std::to_string(a);
  return "{" + text + "}";
}

std::string show(const MaskFd& d) {
  return show(d.left) + "->" + show(d.right);
}

std::string show(const MaskFds& fds) {
  std::string text;
  for (const MaskFd& d : fds) text += " " + show(d);
  return text + "\n";
}

Mask namesIn(const MaskFds& fds) {
  Mask all = 0;
  for (const MaskFd& d : fds) all |= d.left | d.right;
  return all;
}

// True when the dependencies are in set order: by left side, then right
// side, each as its ascending numbers, none twice.
bool inSetOrder(const std::vector<Sides>& sides) {
  for (std::size_t i = 1; i < sides.size(); ++i) {
    const Sides& a = sides[i - 1];
    const Sides& b = sides[i];
    if (!(a.left < b.left || (a.left == b.left && a.right < b.right))) {
      return false;
    }
  }
  return true;
}

std::vector<Sides> sidesOfTable(const DependencyTable& t) {
  std::vector<Sides> sides;
  for (int d = 0; d + 1 < static_cast<int>(t.leftBegin.size()); ++d) {
    sides.push_back(sidesOf(t, d));
  }
  return sides;
}

// Replays the derivation of start: each step's dependency applies to what
// was reached before it and adds exactly the names listed, and the names
// reached are the model's closure.
void checkDerivation(const DependencyTable& t, const MaskFds& fds,
                     DerivationScratch& scratch, Mask start,
                     const std::string& context) {
  const Derivation got = derive(t, scratch, namesOf(start));
  const Mask want = cover_model::closure(fds, start);
  const std::string at = context + "start " + show(start) + "\n";
  EXPECT_EQ(namesOf(want), got.closure) << at;
  Mask grown = start;
  std::set<int> applied;
  for (const DerivationStep& step : got.steps) {
    const MaskFd& d = fds[static_cast<std::size_t>(step.dependency)];
    EXPECT_TRUE(applied.insert(step.dependency).second) << at << show(d);
    EXPECT_EQ(0u, d.left & ~grown) << at << show(d) << " applied early";
    EXPECT_FALSE(step.added.empty()) << at << show(d);
    EXPECT_EQ(namesOf(d.right & ~grown), step.added) << at << show(d);
    grown |= d.right;
  }
  EXPECT_EQ(want, grown) << at;
}

// Replays the proof of goal from start: each dependency applies and adds a
// name, and together they reach goal; found exactly when goal follows.
void checkProof(const DependencyTable& t, const MaskFds& fds,
                DerivationScratch& scratch, Mask start, Mask goal,
                const std::string& context) {
  bool found = false;
  const std::vector<int> used =
      proof(t, scratch, namesOf(start), namesOf(goal), found);
  const std::string at =
      context + "start " + show(start) + " goal " + show(goal) + "\n";
  const bool follows = (goal & ~cover_model::closure(fds, start)) == 0;
  ASSERT_EQ(follows, found) << at;
  if (!found) {
    EXPECT_TRUE(used.empty()) << at;
    return;
  }
  Mask grown = start;
  for (int d : used) {
    const MaskFd& fd = fds[static_cast<std::size_t>(d)];
    EXPECT_EQ(0u, fd.left & ~grown) << at << show(fd) << " applied early";
    EXPECT_NE(0u, fd.right & ~grown) << at << show(fd) << " adds nothing";
    grown |= fd.right;
  }
  EXPECT_EQ(0u, goal & ~grown) << at;
}

// The set as the steps leave it, split to single names on the right; a
// single may stand twice, as when two given dependencies hold it.
class Replay {
 public:
  explicit Replay(const MaskFds& given) {
    for (const MaskFd& d : given) add(d);
  }
  void add(const MaskFd& d) {
    for (int a : namesOf(d.right)) singles_.insert({d.left, a});
  }
  bool holds(const MaskFd& d) const {
    for (int a : namesOf(d.right)) {
      if (singles_.count({d.left, a}) == 0) return false;
    }
    return true;
  }
  // Takes one of each single of d; false when one is missing.
  bool take(const MaskFd& d) {
    for (int a : namesOf(d.right)) {
      const auto at = singles_.find({d.left, a});
      if (at == singles_.end()) return false;
      singles_.erase(at);
    }
    return true;
  }
  MaskFds fds() const {
    MaskFds all;
    for (const auto& [left, a] : singles_) all.push_back({left, Mask{1} << a});
    return all;
  }
  const std::multiset<std::pair<Mask, int>>& singles() const {
    return singles_;
  }

 private:
  std::multiset<std::pair<Mask, int>> singles_;
};

// Applies one step to the replayed set, or returns what is wrong with it
// where it stands.
std::string applyStep(Replay& set, const CoverStep& step) {
  const MaskFd at = fdOf(step.at);
  const Mask names = maskOf(step.names);
  const MaskFds now = set.fds();
  switch (step.kind) {
    case CoverStepKind::kEmptyRight:
      return at.right == 0 ? "" : "right side not empty";
    case CoverStepKind::kRightOnLeft:
      if (names == 0 || (names & ~(at.left & at.right)) != 0) {
        return "names not on both sides";
      }
      return set.take({at.left, names}) ? "" : "not in the set";
    case CoverStepKind::kLeftNames: {
      const Mask rest = at.left & ~names;
      if (names == 0 || (names & ~at.left) != 0) return "names not on the left";
      if ((at.right & ~cover_model::closure(now, rest)) != 0) {
        return "the rest's closure misses the right side";
      }
      if (!set.take(at)) return "not in the set";
      set.add({rest, at.right});
      return "";
    }
    case CoverStepKind::kFollows: {
      if (at.right == 0) return "nothing dropped";
      if (!set.take(at)) return "not in the set";
      if (step.longProof) {
        // Only the dependency applied last is listed: it is in the set, and
        // the closure of the left side without the one dropped holds both
        // its left side and the names dropped.
        if (step.from.size() != 1) return "a long proof lists not one";
        const MaskFd last = fdOf(step.from[0]);
        if (!set.holds(last)) return "evidence not in the set";
        const Mask grown = cover_model::closure(set.fds(), at.left);
        if ((last.left & ~grown) != 0 || (at.right & ~grown) != 0) {
          return "the long proof does not hold";
        }
        return "";
      }
      Mask grown = at.left;
      for (const Sides& s : step.from) {
        const MaskFd from = fdOf(s);
        if (!set.holds(from))
          return "evidence " + show(from) + " not in the set";
        if ((from.left & ~grown) != 0) {
          return "evidence " + show(from) + " does not apply";
        }
        grown |= from.right;
      }
      return (at.right & ~grown) == 0 ? "" : "evidence misses the right side";
    }
    case CoverStepKind::kJoined: {
      Mask joined = 0;
      for (const Sides& s : step.from) {
        const MaskFd from = fdOf(s);
        if (from.left != at.left || (from.right & joined) != 0) {
          return "parts do not join";
        }
        joined |= from.right;
      }
      if (step.from.size() < 2 || joined != at.right)
        return "parts do not join";
      return set.holds(at) ? "" : "not in the set";
    }
    case CoverStepKind::kMerged: {
      if (step.from.size() != 2) return "not two dependencies in from";
      const MaskFd into = fdOf(step.from[0]);
      const MaskFd result = fdOf(step.from[1]);
      if (result.left != into.left || result.right != (into.right | at.right)) {
        return "the result is not the union";
      }
      if (!set.holds(at) || !set.holds(into)) return "not in the set";
      const Mask reach = cover_model::closure(now, at.left);
      if (cover_model::closure(now, into.left) != reach) {
        return "left sides not equivalent";
      }
      MaskFds outside;
      for (const MaskFd& d : now) {
        if (cover_model::closure(now, d.left) != reach) outside.push_back(d);
      }
      if ((into.left & ~cover_model::closure(outside, at.left)) != 0) {
        return "does not reach the other without its class";
      }
      set.take(at);
      set.add({into.left, at.right & ~into.right});
      return "";
    }
    case CoverStepKind::kRightNames:
      if (names == 0 || (names & ~at.right) != 0)
        return "names not on the right";
      if (!set.holds(at) || !set.take({at.left, names}))
        return "not in the set";
      return (names & ~cover_model::closure(set.fds(), at.left)) == 0
                 ? ""
                 : "the closure misses them without them";
  }
  return "unknown kind";
}

// Replays the steps from the given dependencies, each checked where it
// stands and the set kept equivalent to the given one, and returns what
// went wrong, or an empty text when they end at the cover.
std::string replaySteps(const DependencyTable& t, std::size_t names,
                        const MinimumCover& cover, const MaskFds& given) {
  Replay set(given);
  std::string faults;
  int number = 0;
  visitCoverSteps(t, names, cover, [&](const CoverStep& step) {
    ++number;
    if (!faults.empty()) return;
    const std::string fault = applyStep(set, step);
    const MaskFds now = set.fds();
    const std::string where = "step " + std::to_string(number) + " (kind " +
                              std::to_string(static_cast<int>(step.kind)) +
                              ") at " + show(fdOf(step.at)) + ": ";
    if (!fault.empty()) {
      faults = where + fault + "\n";
    } else if (!cover_model::implies(now, given) ||
               !cover_model::implies(given, now)) {
      faults = where + "the set is no longer equivalent\n";
    }
  });
  if (!faults.empty()) return faults;
  Replay want(fdsOf(cover.cover));
  if (set.singles() != want.singles()) {
    return "the steps end at" + show(set.fds()) + "not at the cover\n";
  }
  return "";
}

// Checks the minimum cover of the table: its properties by the model, its
// size the fewest possible when the names are few, set order, its steps
// replayed, and that a minimum cover given comes back as it is, with no
// step.
void checkCover(const DependencyTable& t, std::size_t names,
                const MaskFds& given, const std::string& context, int& merges) {
  const MinimumCover got = minimumCover(t, names);
  const std::vector<Sides> sides = sidesOfTable(got.cover);
  const MaskFds cover = fdsOf(sides);
  const std::string at = context + "cover" + show(cover);
  EXPECT_EQ("", cover_model::coverFaults(given, cover)) << at;
  EXPECT_TRUE(inSetOrder(sides)) << at;
  const MaskFds minimal = fdsOf(got.minimal);
  EXPECT_TRUE(cover_model::implies(minimal, given) &&
              cover_model::implies(given, minimal))
      << at << "minimal" << show(minimal);
  const Mask all = namesIn(given);
  if (count(all) <= cover_model::kMaxCountedNames) {
    const int size = static_cast<int>(cover.size());
    EXPECT_EQ(size, cover_model::minimumCount(given, all, size - 1)) << at;
  }
  EXPECT_EQ("", replaySteps(t, names, got, given)) << at;
  for (const CoverStep& step : got.merges) {
    merges += step.kind == CoverStepKind::kMerged;
  }

  const MinimumCover again = minimumCover(got.cover, names);
  EXPECT_EQ(show(cover), show(fdsOf(again.cover)))
      << at << "given as the cover";
  int steps = 0;
  visitCoverSteps(got.cover, names, again, [&](const CoverStep&) { ++steps; });
  EXPECT_EQ(0, steps) << at << "given as the cover";
}

// Returns the relations of a source as the projections come: each
// component, then the schema.
std::vector<Mask> relationsOf(const Source& source) {
  std::vector<Mask> relations;
  const std::vector<int>& begin = source.componentBegin;
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    relations.push_back(maskOf({source.componentNames.begin() + begin[c],
                                source.componentNames.begin() + begin[c + 1]}));
  }
  relations.push_back((Mask{1} << source.index.names.size()) - 1);
  return relations;
}

// Checks every projection against the model's, by all subsets of the
// relation: an equivalent reduced cover of it in set order, of the fewest
// dependencies when the names are few; and projectBySubsets beside it.
void checkProjections(const Source& source, const MaskFds& given,
                      const std::string& context) {
  const std::vector<Mask> relations = relationsOf(source);
  std::size_t next = 0;
  visitProjections(source, [&](const ProjectedRelation& projected) {
    ASSERT_LT(next, relations.size()) << context;
    const Mask relation = relations[next++];
    const MaskFds cover = fdsOf(projected.cover);
    const std::string at =
        context + "relation " + show(relation) + " cover" + show(cover);
    EXPECT_EQ(namesOf(relation), projected.relation) << at;
    EXPECT_EQ(0u, namesIn(cover) & ~relation) << at;
    if (!projected.exact) {
      EXPECT_TRUE(cover_model::implies(given, cover)) << at;
      return;
    }
    const MaskFds want = cover_model::projection(given, relation);
    EXPECT_EQ("", cover_model::coverFaults(want, cover)) << at;
    EXPECT_TRUE(inSetOrder(projected.cover)) << at;
    if (count(relation) <= cover_model::kMaxCountedNames) {
      const int size = static_cast<int>(cover.size());
      EXPECT_EQ(size, cover_model::minimumCount(want, relation, size - 1))
          << at;
    }
  });
  EXPECT_EQ(relations.size(), next) << context;

  ClosureScratch scratch;
  for (const Mask relation : relations) {
    const std::vector<int> local = namesOf(relation);
    MaskFds found;
    for (const Fd& fd : projectBySubsets(source.dependencies, scratch, local)) {
      MaskFd d{0, Mask{1} << local[static_cast<std::size_t>(fd.right)]};
      for (int a : fd.left)
        d.left |= Mask{1} << local[static_cast<std::size_t>(a)];
      found.push_back(d);
    }
    const MaskFds want = cover_model::projection(given, relation);
    EXPECT_TRUE(cover_model::implies(found, want) &&
                cover_model::implies(want, found))
        << context << "projectBySubsets onto " << show(relation) << show(found);
  }
}

// Checks every answer on one source: derivations and proofs from a few
// starts, the minimum cover and its steps, and the projections.
void checkSource(const Source& source, Draw& draw, const std::string& context,
                 int& merges) {
  const DependencyTable& t = source.dependencies;
  const std::size_t names = source.index.names.size();
  const MaskFds given = fdsOf(t);
  const Mask all = (Mask{1} << names) - 1;
  DerivationScratch scratch;
  for (int i = 0; i < 4; ++i) {
    const Mask start = i == 0 ? 0 : (draw.rng() & all);
    checkDerivation(t, given, scratch, start, context);
    checkProof(t, given, scratch, start, draw.rng() & all, context);
  }
  checkCover(t, names, given, context, merges);
  checkProjections(source, given, context);
}

// Sources of few names and small sides, half of them around C,E -> D,
// D,E -> A, D -> C (C,E and D,E have one closure, and D,E reaches C,E
// through D -> C alone) in names drawn anew, so that left sides of one
// closure abound and merge.
testing_support::DrawnInput drawTight(std::uint32_t seed) {
  Draw draw{std::mt19937(seed)};
  testing_support::DrawnInput input;
  const int names = 4 + draw.below(3);
  const auto name = [&] {
    return testing_support::kDrawNames[static_cast<std::size_t>(
        draw.below(names))];
  };
  const auto someNames = [&](int most) {
    AttributeSet set;
    for (int k = 1 + draw.below(most); k > 0; --k) set.insert(name());
    return set;
  };
  for (int i = draw.below(3); i > 0; --i) {
    input.decomposition.insert(draw.set(names, 40 + draw.below(40)));
  }
  if (draw.chance(50)) {
    std::vector<Attribute> pick(testing_support::kDrawNames.begin(),
                                testing_support::kDrawNames.begin() + names);
    for (int i = names - 1; i > 0; --i) {
      std::swap(pick[static_cast<std::size_t>(i)],
                pick[static_cast<std::size_t>(draw.below(i + 1))]);
    }
    input.dependencies.insert({{pick[0], pick[2]}, {pick[1]}});
    input.dependencies.insert({{pick[1], pick[2]}, {pick[3]}});
    input.dependencies.insert({{pick[1]}, {pick[0]}});
  }
  for (int i = 1 + draw.below(6); i > 0; --i) {
    AttributeSet left = someNames(3);
    input.dependencies.insert({left, someNames(2)});
  }
  return input;
}

TEST(CoverAgreement, DrawnSources) {
  constexpr int kSources = 1500;
  int merges = 0;
  testing_support::forDrawnInputs(
      kFirstSeed, kSources, 4, 8,
      [&](std::uint32_t seed, const testing_support::DrawnInput& input) {
        Draw draw{std::mt19937(seed)};
        checkSource(numberSource(input.decomposition, input.dependencies), draw,
                    describe(seed, input), merges);
      });
  int afterFailure = 0;
  for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kSources; ++seed) {
    const testing_support::DrawnInput input = drawTight(seed);
    Draw draw{std::mt19937(seed)};
    checkSource(numberSource(input.decomposition, input.dependencies), draw,
                describe(seed, input), merges);
    if (HasFailure() && ++afterFailure == 5) return;
  }
  // Left sides that merge must be common, or the merges go untried.
  EXPECT_GT(merges, kSources / 10);
}

// Projections onto relations of up to 12 names, where eliminating the
// names outside takes many steps: each against the model's by all subsets.
TEST(CoverAgreement, WideProjections) {
  constexpr int kSources = 150;
  for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kSources; ++seed) {
    Draw draw{std::mt19937(seed)};
    const int names = 8 + draw.below(5);
    const auto name = [&] { return "n" + std::to_string(draw.below(names)); };
    const auto someNames = [&](int most) {
      AttributeSet set;
      for (int k = 1 + draw.below(most); k > 0; --k) set.insert(name());
      return set;
    };
    Decomposition decomposition;
    for (int i = 1 + draw.below(3); i > 0; --i) {
      AttributeSet component;
      for (int k = 3 + draw.below(names - 2); k > 0; --k) {
        component.insert(name());
      }
      decomposition.insert(component);
    }
    DependencySet dependencies;
    for (int i = 6 + draw.below(10); i > 0; --i) {
      AttributeSet left = someNames(3);
      dependencies.insert({left, someNames(2)});
    }
    const Source source = numberSource(decomposition, dependencies);
    checkProjections(
        source, fdsOf(source.dependencies),
        "seed " + std::to_string(seed) + "\n" +
            testing_support::describeSets(decomposition, dependencies));
    if (HasFailure()) return;
  }
}

// A component whose projection has 2^14 dependencies: A_i -> X_i and
// B_i -> X_i for 14 i, and all X_i -> C, with X_i outside it. Past the
// budget on more than 12 names, it lists the minimal cover's dependencies
// within it, cut to its names (A0 -> B0 of A0 -> B0,X1), which hold there.
TEST(CoverAgreement, ProjectionPastTheBudget) {
  AttributeSet component{"C"}, xs;
  DependencySet dependencies;
  for (int i = 0; i < 14; ++i) {
    const std::string n = std::to_string(i);
    component.insert({"A" + n, "B" + n});
    xs.insert("X" + n);
    dependencies.insert({{"A" + n}, {"X" + n}});
    dependencies.insert({{"B" + n}, {"X" + n}});
  }
  dependencies.insert({xs, {"C"}});
  dependencies.insert({{"A0"}, {"B0", "X1"}});
  const Source source = numberSource({component}, dependencies);
  const MaskFds given = fdsOf(source.dependencies);
  int relations = 0;
  visitProjections(source, [&](const ProjectedRelation& projected) {
    if (relations++ > 0) return;
    EXPECT_FALSE(projected.exact);
    const MaskFds cover = fdsOf(projected.cover);
    EXPECT_EQ(0u, namesIn(cover) & ~maskOf(projected.relation)) << show(cover);
    EXPECT_TRUE(cover_model::implies(given, cover)) << show(cover);
    EXPECT_EQ(1u, cover.size()) << show(cover);
  });
  EXPECT_EQ(2, relations);
}

// Textbook sets, and those where a fault once showed, each with the size
// of its minimum cover, through every check of the drawn ones.
TEST(CoverAgreement, FixedSources) {
  static const struct {
    const char* dependencies;  // separated by ;
    int size;
  } cases[] = {
      // Maier's example: a minimal cover of 3, where C,E and D,E have one
      // closure and D,E reaches C,E through D -> C, so they merge.
      {"C,E->D;D,E->A;D->C", 2},
      // A textbook exercise: A -> B and B -> C, the rest redundant.
      {"A->B,C;B->C;A->B;A,B->C", 2},
      // Ullman's set of eight: most of its left sides have one closure,
      // and merging them leaves six.
      {"A,B->C;C->A;B,C->D;A,C,D->B;D->E,G;B,E->C;C,G->B,D;C,E->A,G", 6},
      // The minimal cover takes C into A -> C,E and B -> C, both from
      // A,B -> C, the first in set order with either left side: each must
      // come from a dependency of its own (A,E -> C and B -> C), or the
      // steps lose one.
      {"A,B->C;A,E->C;B->C;A->E", 2},
      // One dependency twice in the split set: A -> B from both.
      {"A->B;A->B,C", 1},
      // Nothing that is not trivial.
      {"A->A;A,B->B", 0},
  };
  int merges = 0;
  for (const auto& c : cases) {
    DependencySet dependencies;
    for (const std::string& line : split(c.dependencies, ";")) {
      dependencies.insert(readDependency(line));
    }
    const Source source = numberSource({}, dependencies);
    Draw draw{std::mt19937(kFirstSeed)};
    checkSource(source, draw, std::string(c.dependencies) + "\n", merges);
    EXPECT_EQ(c.size, static_cast<int>(minimumCover(source.dependencies,
                                                    source.index.names.size())
                                           .cover.leftBegin.size()) -
                          1)
        << c.dependencies;
  }
}

}  // namespace
}  // namespace fdkeeper
