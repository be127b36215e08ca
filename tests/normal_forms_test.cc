#include "depend/normal_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/normal_forms_block.h"
#include "depend/format.h"
#include "tests/reference/normal_forms_model.h"
#include "tests/support/draw.h"

namespace fdkeeper {
namespace {

struct BlockCase {
  const char* name;
  Decomposition decomposition;
  DependencySet dependencies;
  std::string block;
};

TEST(NormalForms, Blocks) {
  const BlockCase cases[] = {
      // A relation's dependencies are all that follow: {A} -> {C} holds in
      // {A, C, D} through B, which it does not hold.
      {"a violation through a name outside the component",
       {{"A", "C", "D"}, {"A", "B"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}},
       "{A, B}: BCNF\n  keys {A}\n"
       "{A, C, D}: 1NF\n  keys {A, D}\n"
       "  not 2NF: {A} -> {C}; {A} is a proper part of the key {A, D}, and "
       "{C} is in no key\n"
       "schema {A, B, C, D}: 1NF\n  keys {A, D}\n"
       "  not 2NF: {A} -> {B}; {A} is a proper part of the key {A, D}, and "
       "{B} is in no key\n"
       "decomposition: 1NF\n"},
      {"a transitive dependency",
       {{"A", "B", "C", "D"}},
       {{{"A", "B"}, {"C"}}, {{"C"}, {"D"}}},
       "{A, B, C, D}: 2NF\n  keys {A, B}\n"
       "  not 3NF: {C} -> {D}; {C} is no superkey: its closure misses {A}, "
       "and {D} is in no key\n"
       "schema {A, B, C, D}: 2NF\n  keys {A, B}\n"
       "  not 3NF: {C} -> {D}; {C} is no superkey: its closure misses {A}, "
       "and {D} is in no key\n"
       "decomposition: 2NF\n"},
      // An empty left side: the empty set is the key of {A}, and the empty
      // part of the key {""} of the schema determines A.
      {"an empty left side and the empty name",
       {{"A"}, {"", "B"}},
       {{{}, {"A"}}, {{""}, {"B"}}},
       "{\"\", B}: BCNF\n  keys {\"\"}\n"
       "{A}: BCNF\n  keys {}\n"
       "schema {\"\", A, B}: 1NF\n  keys {\"\"}\n"
       "  not 2NF: {} -> {A}; {} is a proper part of the key {\"\"}, and {A} "
       "is in no key\n"
       "decomposition: BCNF\n"},
      {"no dependency",
       {{"A", "B"}},
       {Dependency{}},
       "{A, B}: BCNF\n  keys {A, B}\nschema {A, B}: BCNF\n  keys {A, B}\n"
       "decomposition: BCNF\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    const Sections sections{
        numberSource(c.decomposition, c.dependencies), {}, {}};
    writeNormalFormsBlock(out, sections);
    EXPECT_EQ(c.block, out.str()) << c.name;
  }
}

// Relations that a budget stopped, made by hand as the search leaves them
// and written whole: the form says which budget, the keys line why the
// list is cut, and the decomposition that a component is undetermined.
TEST(NormalForms, UndeterminedRelationsWrittenWhole) {
  RelationForm schema;
  schema.relation = {"A"};
  schema.keys = {{"A"}};
  schema.least = NormalForm::kBCNF;
  const std::string schemaLines = "schema {A}: BCNF\n  keys {A}\n";
  const struct {
    const char* name;
    RelationForm form;
    std::string block;
  } cases[] = {
      {"past the work budget",
       {{"A", "B", "C"},
        {{"A"}},
        true,
        true,
        NormalForm::k2NF,
        NormalForm::kBCNF,
        false,
        {},
        Limit::kWork},
       "{A, B, C}: undetermined: BCNF not decided, 2NF holds within 4194304 "
       "steps of closure\n"
       "  keys {A}; list cut: 1 shown of 1 key found before the search "
       "stopped within 4194304 steps of closure\n" +
           schemaLines +
           "decomposition: undetermined: BCNF not decided, 2NF holds in some "
           "component\n"},
      {"past the projection's budget",
       {{"A", "B", "C", "D"},
        {{"A", "B"}},
        true,
        false,
        NormalForm::k1NF,
        NormalForm::k3NF,
        true,
        {NormalForm::kBCNF, {"C"}, "D", "A", {}},
        Limit::kNames},
       "{A, B, C, D}: undetermined: not BCNF; 3NF not decided for a relation "
       "of over 12 names whose dependencies project to over 8192\n"
       "  keys {A, B}; list cut: the search stopped at the first key\n"
       "  not BCNF: {C} -> {D}; {C} is no superkey: its closure misses {A}\n" +
           schemaLines +
           "decomposition: undetermined: not BCNF; 3NF not decided in some "
           "component\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    writeNormalForms(out, NormalFormReport{{c.form}, schema});
    EXPECT_EQ(c.block, out.str()) << c.name;
  }
}

// A_i -> B_i and B_i -> A_i for i = 1 .. n, one component of the 2n names:
// every choice of A_i or B_i for each i is a key.
DependencySet doubling(int n, Decomposition& decomposition) {
  DependencySet dependencies;
  AttributeSet all;
  for (int i = 1; i <= n; ++i) {
    const Attribute a = "A_" + std::to_string(i);
    const Attribute b = "B_" + std::to_string(i);
    dependencies.insert({{a}, {b}});
    dependencies.insert({{b}, {a}});
    all.insert(a);
    all.insert(b);
  }
  decomposition = {all};
  return dependencies;
}

TEST(NormalForms, DoublingFamily) {
  Decomposition d;
  DependencySet f = doubling(5, d);
  NormalFormReport report = normalForms(d, f);
  const model::Forms forms = model::formsOf(*d.begin(), f);
  ASSERT_EQ(1u, report.components.size());
  EXPECT_EQ(32u, forms.keys.size());
  EXPECT_EQ(forms.keys, report.components[0].keys);
  EXPECT_FALSE(report.components[0].keysCut);
  EXPECT_EQ(NormalForm::k3NF, report.components[0].least);
  EXPECT_EQ(NormalForm::k3NF, report.components[0].most);
  std::ostringstream out;
  writeNormalForms(out, report);
  EXPECT_NE(std::string::npos,
            out.str().find(", {B_1, B_2, B_3, B_4, B_5}\n  not BCNF: {A_1} -> "
                           "{B_1}; {A_1} is no superkey"))
      << out.str();

  // 2^20 keys: the search stops, yet the keys it found hold every name, so
  // 3NF is still decided.
  f = doubling(20, d);
  report = normalForms(d, f);
  const RelationForm& form = report.components[0];
  EXPECT_TRUE(form.keysCut);
  EXPECT_EQ(kKeyBudget, form.keys.size());
  EXPECT_EQ(NormalForm::k3NF, form.least);
  EXPECT_EQ(NormalForm::k3NF, form.most);
  EXPECT_EQ(AttributeSet{"A_1"}, form.witness.left);
  EXPECT_EQ("B_1", form.witness.right);
  out.str("");
  writeNormalForms(out, report);
  EXPECT_NE(std::string::npos,
            out.str().find("; list cut: 64 shown of the first 1000 keys found, "
                           "and there are more\n"))
      << out.str();
  EXPECT_NE(std::string::npos, out.str().find("\ndecomposition: 3NF\n"));
}

// {A_1 .. A_15, B_1 .. B_15, D} with A_i -> C_i, B_i -> C_i and
// C_1 .. C_15 -> D: projected onto the relation, D follows from each of the
// 2^15 choices of A_i or B_i, past the budget; the relation has 31 names.
TEST(NormalForms, PastTheBudget) {
  constexpr int n = 15;
  AttributeSet relation{"D"}, cs;
  DependencySet f;
  for (int i = 1; i <= n; ++i) {
    const std::string s = std::to_string(i);
    relation.insert({"A" + s, "B" + s});
    f.insert({{"A" + s}, {"C" + s}});
    f.insert({{"B" + s}, {"C" + s}});
    cs.insert("C" + s);
  }
  f.insert({cs, {"D"}});
  const NormalFormReport report = normalForms({relation}, f);
  const RelationForm& form = report.components[0];
  EXPECT_EQ(Limit::kNames, form.limit);
  EXPECT_EQ(NormalForm::k1NF, form.least);
  EXPECT_EQ(NormalForm::k3NF, form.most);
  ASSERT_TRUE(form.hasWitness);
  EXPECT_EQ(NormalForm::kBCNF, form.witness.violated);
  EXPECT_EQ("D", form.witness.right);
  EXPECT_TRUE(form.keysCut);
  EXPECT_FALSE(form.keysSearched);
  std::ostringstream out;
  writeNormalForms(out, report);
  EXPECT_NE(std::string::npos,
            out.str().find(": undetermined: not BCNF; 3NF not decided for a "
                           "relation of over 12 names whose dependencies "
                           "project to over 8192\n"))
      << out.str();
  EXPECT_NE(std::string::npos,
            out.str().find("; list cut: the search stopped at the first key\n"))
      << out.str();
}

// The same past the budget, with E -> F, F -> E, E -> G, G -> H and the
// cycle P -> Q -> P inside: the one key shown is shrunk in the relation's
// order over every name, those on no right side among them: E goes, since
// F gives it, and then F stays; G and H go; P goes and Q stays, each part
// in its own order.
TEST(NormalForms, PastTheBudgetTheKeyGoesInOrder) {
  constexpr int n = 15;
  AttributeSet relation{"D", "E", "F", "G", "H", "P", "Q"}, cs;
  DependencySet f = {{{"E"}, {"F"}}, {{"F"}, {"E"}}, {{"E"}, {"G"}},
                     {{"G"}, {"H"}}, {{"P"}, {"Q"}}, {{"Q"}, {"P"}}};
  AttributeSet key{"F", "Q"};
  for (int i = 1; i <= n; ++i) {
    const std::string s = std::to_string(i);
    relation.insert({"A" + s, "B" + s});
    key.insert({"A" + s, "B" + s});
    f.insert({{"A" + s}, {"C" + s}});
    f.insert({{"B" + s}, {"C" + s}});
    cs.insert("C" + s);
  }
  f.insert({cs, {"D"}});
  const RelationForm form = normalForms({relation}, f).components[0];
  EXPECT_EQ(Limit::kNames, form.limit);
  EXPECT_FALSE(form.keysSearched);
  EXPECT_EQ(std::vector<AttributeSet>{key}, form.keys);
}

// 1,500 disjoint cycles A_i -> B_i -> C_i -> A_i in one relation: the first
// key's shrinking goes past the work budget partway, and what is left of it
// is shrunk cycle by cycle; the greedy order keeps C_i alone of each.
TEST(NormalForms, KeyShrunkPastTheWorkBudget) {
  constexpr int n = 1500;
  AttributeSet relation, key;
  DependencySet f;
  for (int i = 0; i < n; ++i) {
    std::string s = std::to_string(i);
    s.insert(0, 4 - s.size(), '0');
    relation.insert({"A" + s, "B" + s, "C" + s});
    f.insert({{"A" + s}, {"B" + s}});
    f.insert({{"B" + s}, {"C" + s}});
    f.insert({{"C" + s}, {"A" + s}});
    key.insert("C" + s);
  }
  const NormalFormReport report = normalForms({relation}, f);
  for (const RelationForm* form : {&report.components[0], &report.schema}) {
    EXPECT_EQ(std::vector<AttributeSet>{key}, form->keys);
    EXPECT_TRUE(form->keysCut);
    EXPECT_TRUE(form->keysSearched);
    EXPECT_EQ(Limit::kWork, form->limit);
  }
}

// {A1 .. An, B1 .. Bn, D} with Ai -> Ci, Bi -> Ci and C1 .. Cn -> D: D follows
// from each of the 2^n choices of Ai or Bi, so the dependencies projected
// onto the relation number 2^n.
Decomposition choices(int n, DependencySet& f) {
  AttributeSet relation{"D"}, cs;
  for (int i = 1; i <= n; ++i) {
    const std::string s = std::to_string(i);
    relation.insert({"A" + s, "B" + s});
    f.insert({{"A" + s}, {"C" + s}});
    f.insert({{"B" + s}, {"C" + s}});
    cs.insert("C" + s);
  }
  f.insert({cs, {"D"}});
  return {relation};
}

// Budgets set below what a relation needs: it is left undetermined, by the
// budget that stopped it, where the full budgets decide it, and what is
// shown is never wrong: the keys found are keys, and the forms known hold
// the form decided between them.
TEST(NormalForms, SmallerBudgetsAreHonoured) {
  DependencySet doublingF, choicesF;
  Decomposition doublingD;
  doublingF = doubling(5, doublingD);
  const Decomposition choicesD = choices(6, choicesF);
  NormalFormBudgets work, cover;
  work.work = 200;
  cover.cover = 32;
  const struct {
    const char* name;
    const Decomposition& decomposition;
    const DependencySet& dependencies;
    NormalFormBudgets budgets;
    Limit limit;
  } cases[] = {
      {"32 keys past a work budget of 200", doublingD, doublingF, work,
       Limit::kWork},
      {"13 names projecting to 64 past a budget of 32", choicesD, choicesF,
       cover, Limit::kNames},
  };
  for (const auto& c : cases) {
    const RelationForm exact =
        normalForms(c.decomposition, c.dependencies).components[0];
    const RelationForm cut =
        normalForms(c.decomposition, c.dependencies, c.budgets).components[0];
    ASSERT_EQ(Limit::kNone, exact.limit) << c.name;
    ASSERT_EQ(exact.least, exact.most) << c.name;
    EXPECT_EQ(c.limit, cut.limit) << c.name;
    EXPECT_LT(cut.least, cut.most) << c.name;
    EXPECT_LE(cut.least, exact.least) << c.name;
    EXPECT_GE(cut.most, exact.most) << c.name;
    EXPECT_TRUE(cut.keysCut) << c.name;
    for (const AttributeSet& key : cut.keys) {
      EXPECT_NE(exact.keys.end(),
                std::find(exact.keys.begin(), exact.keys.end(), key))
          << c.name << ": " << toString(key) << " is no key";
    }
  }
}

// Up to 12 names, chosen to cover the empty name, prefixes, case and a byte
// above ASCII.
const std::vector<Attribute> kNames = {"",     "A", "AB", "B", "a", "C",
                                       "\xE9", "D", "E",  "F", "G", "H"};

struct Source {
  Decomposition decomposition;
  DependencySet dependencies;
};

// Names that only dependencies mention in some sources, so that the names
// outside a relation are eliminated in long chains.
Attribute outsideName(int i) { return "N" + std::to_string(i); }

Source drawSource(std::uint32_t seed) {
  testing_support::Draw draw{std::mt19937(seed)};
  const int names = 1 + draw.below(static_cast<int>(kNames.size()));
  const int outside = draw.chance(30) ? draw.below(12) : 0;
  const auto name = [&](int i) {
    return i < names ? kNames[i] : outsideName(i - names);
  };
  const auto set = [&](int percent, int among) {
    AttributeSet result;
    for (int i = 0; i < among; ++i) {
      if (draw.chance(percent)) result.insert(name(i));
    }
    return result;
  };
  Source source;
  const int components = 1 + draw.below(3);
  for (int i = 0; i < components; ++i) {
    source.decomposition.insert(set(30 + draw.below(60), names));
  }
  const int all = names + outside;
  const int dependencies = draw.below(2 * all + 2);
  const int leftPercent = 100 / all + draw.below(30);
  for (int i = 0; i < dependencies; ++i) {
    AttributeSet left = set(draw.chance(5) ? 0 : leftPercent, all);
    AttributeSet right;
    right.insert(name(draw.below(all)));
    if (draw.chance(30)) right.insert(name(draw.below(all)));
    source.dependencies.insert({left, right});
  }
  return source;
}

std::string describe(std::uint32_t seed, const Source& source) {
  std::string text = "seed " + std::to_string(seed) + "\ncomponents:";
  for (const AttributeSet& component : source.decomposition) {
    text += " " + toString(component);
  }
  text += "\ndependencies:";
  for (const Dependency& dependency : source.dependencies) {
    text += " " + toString(dependency);
  }
  return text + "\n";
}

// Every relation of at most 12 names is decided exactly: its keys and form
// are those of the definition, and its witness breaks the form it names. A
// third of the sources have up to 11 names that only dependencies mention.
TEST(NormalForms, RandomSourcesMeetTheDefinition) {
  constexpr std::uint32_t kFirst = 20261215;
  constexpr int kSources = 5000;
  int seen[4] = {0, 0, 0, 0};
  for (std::uint32_t seed = kFirst; seed < kFirst + kSources; ++seed) {
    const Source source = drawSource(seed);
    const NormalFormReport report =
        normalForms(source.decomposition, source.dependencies);
    std::vector<RelationForm> forms = report.components;
    // The model takes a schema of at most kMaxRelationNames names.
    if (report.schema.relation.size() <=
        static_cast<std::size_t>(model::kMaxRelationNames)) {
      forms.push_back(report.schema);
    }
    for (const RelationForm& form : forms) {
      const model::Forms want =
          model::formsOf(form.relation, source.dependencies);
      const std::string context =
          describe(seed, source) + "relation " + toString(form.relation);
      EXPECT_EQ(want.keys, form.keys) << context;
      EXPECT_FALSE(form.keysCut) << context;
      EXPECT_EQ(want.form, form.least) << context;
      EXPECT_EQ(want.form, form.most) << context;
      ++seen[static_cast<int>(want.form)];
      EXPECT_EQ(form.most != NormalForm::kBCNF, form.hasWitness) << context;
      if (form.hasWitness) {
        EXPECT_EQ(static_cast<int>(form.most) + 1,
                  static_cast<int>(form.witness.violated))
            << context;
        EXPECT_TRUE(
            model::violates(form.relation, source.dependencies, form.witness))
            << context;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  // Each form comes up often enough to be tested (2NF and 3NF are the
  // rarest, a few in a hundred).
  for (int count : seen) EXPECT_GT(count, kSources / 100);
}

}  // namespace
}  // namespace fdkeeper
