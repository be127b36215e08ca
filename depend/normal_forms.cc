#include "depend/normal_forms.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

#include "depend/attribute_index.h"
#include "depend/bits.h"
#include "depend/cover.h"
#include "depend/dependency_table.h"
#include "depend/projection.h"

namespace fdkeeper {

// How each relation is decided, and why it stays within its bound:
// - Its dependencies are projected onto it by eliminating the outside names
//   by resolution, from the dependencies that can apply and help; each step
//   makes at most kCoverBudget^2 pairs and is checked against the budget.
// - On the projected cover, keys come from Lucchesi and Osborn's method: a
//   key found per minimisation (at most n closures), each tried against the
//   keys found (kKeyBudget words of n bits) for each dependency making one of
//   its names.
// - BCNF and 3NF hold exactly when no dependency of any cover breaks them, so
//   one superkey test per left side decides them once the prime names are
//   known; 2NF needs one closure per key and name.
// - Every closure counts the names it starts from and reaches; past
//   kWorkBudget the search stops and says what it knows. The key being
//   shrunk when the count passes the budget is finished all the same (and
//   so is a 2NF witness): at most n greedy steps, each a closure of
//   O(n + ||G||), fewer by parts and runs. The superkey tests take their
//   closures 64 at a time ahead of need, each batch no dearer than its
//   closures one by one, so at most 63 closures past the budget, each read
//   back in O(n): O(64 * (n + ||G||)) more. A relation of at
//   most 12 names never gets there: at most 2^12 left sides and 924 keys
//   make at most 2^12 + 2 * 924 * 12 closures of at most 24 steps, under
//   2^20; nor past kKeyBudget keys.

namespace {

// The source's dependencies over the numbers of every name, shared by the
// relations of one run.
struct SourceTables {
  std::size_t names = 0;
  DependencyTable table;  // a minimal cover of the source's dependencies
  ClosureScratch scratch;
  Projector projector;
  NormalFormBudgets budgets;
};

// The keys and forms of a relation of n names from a cover of its own
// dependencies, all in its numbers.
struct Relation {
  int n = 0;
  std::vector<Fd> cover;  // in Fd order: short left sides first
  DependencyTable table;
  ClosureScratch scratch;
  std::vector<char> derived;             // per name: on some right side
  std::vector<char> onLeft;              // per name: on some left side
  std::vector<std::vector<int>> makers;  // per name: the cover's makers
  std::vector<int> core;         // the names on no right side: in every key
  std::size_t work = 0;          // names started from and reached by closures
  std::vector<int> start, goal;  // of the latest closure of determines
  // Per name, its part: the names that the cover's dependencies link, one
  // linking the names of its two sides; filled when first needed.
  std::vector<int> partOf;
  std::vector<std::vector<int>> partNames;
  // The work past which the search stops.
  std::size_t workBudget = kWorkBudget;
};

// Computes a closure over the relation's cover and counts its work.
void close(Relation& r, const std::vector<int>& start,
           const std::vector<int>* goal) {
  computeClosure(r.table, r.scratch, start, goal);
  r.work += start.size() + r.scratch.reached.size();
}

bool spent(const Relation& r) { return r.work > r.workBudget; }

Relation relationOf(int n, std::vector<Fd> cover) {
  Relation r;
  r.n = n;
  std::sort(cover.begin(), cover.end());
  r.cover = std::move(cover);
  DependencyTable& t = r.table;
  r.derived.assign(n, 0);
  r.onLeft.assign(n, 0);
  r.makers.resize(n);
  for (std::size_t i = 0; i < r.cover.size(); ++i) {
    const Fd& fd = r.cover[i];
    t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
    t.rightBegin.push_back(static_cast<int>(i));
    t.lefts.insert(t.lefts.end(), fd.left.begin(), fd.left.end());
    t.rights.push_back(fd.right);
    if (fd.left.empty()) t.unconditional.push_back(static_cast<int>(i));
    r.derived[fd.right] = 1;
    r.makers[fd.right].push_back(static_cast<int>(i));
    for (int a : fd.left) r.onLeft[a] = 1;
  }
  for (int a = 0; a < n; ++a) {
    if (!r.derived[a]) r.core.push_back(a);
  }
  t.leftBegin.push_back(static_cast<int>(t.lefts.size()));
  t.rightBegin.push_back(static_cast<int>(r.cover.size()));
  indexUsers(t, static_cast<std::size_t>(n));
  return r;
}

// Returns true when the closure of x reaches every name; otherwise sets
// missed to a name it misses. A core name outside x shows it at once.
bool superkey(Relation& r, const std::vector<int>& x, int& missed) {
  for (int a : r.core) {
    if (!std::binary_search(x.begin(), x.end(), a)) {
      missed = a;
      return false;
    }
  }
  close(r, x, nullptr);
  for (int a = 0; a < r.n; ++a) {
    if (!reached(r.scratch, a)) {
      missed = a;
      return false;
    }
  }
  return true;
}

// Whether the names in in determine a. The start and the goal live in
// the relation rather than in two blocks per call, as the key searches
// take one such closure per name tried.
bool determines(Relation& r, const std::vector<char>& in, int a) {
  r.start.clear();
  for (std::size_t b = 0; b < in.size(); ++b) {
    if (in[b]) r.start.push_back(static_cast<int>(b));
  }
  r.goal.assign(1, a);
  close(r, r.start, &r.goal);
  return reached(r.scratch, a);
}

std::vector<int> membersOf(const std::vector<char>& in) {
  std::vector<int> members;
  for (std::size_t a = 0; a < in.size(); ++a) {
    if (in[a]) members.push_back(static_cast<int>(a));
  }
  return members;
}

void findParts(Relation& r) {
  std::vector<int> parent(static_cast<std::size_t>(r.n));
  for (int a = 0; a < r.n; ++a) parent[a] = a;
  const auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (const Fd& fd : r.cover) {
    for (int a : fd.left) parent[find(a)] = find(fd.right);
  }
  r.partOf.assign(static_cast<std::size_t>(r.n), -1);
  std::vector<int> partNumber(static_cast<std::size_t>(r.n), -1);
  for (int a = 0; a < r.n; ++a) {
    int& part = partNumber[find(a)];
    if (part < 0) {
      part = static_cast<int>(r.partNames.size());
      r.partNames.emplace_back();
    }
    r.partOf[a] = part;
    r.partNames[part].push_back(a);
  }
}

// Finishes the shrinking of minimize from the name first on, with the same
// result: the greedy order keeps a name exactly when the rest is no
// superkey, and that depends only on the names of its part, since a closure
// reaches a part only through its own names (and empty left sides, which
// apply anyway). Within a part, a run of names whose removal together
// leaves a superkey all go, as each would alone in turn; runs double while
// they go and halve when they do not, so a part of p names that keeps k
// costs O(k log p) closures of the part. Pays on copies-2048, whose schema is
// 2,048 parts of 20 names, and on memo-65536, whose one large part keeps few.
void shrinkByParts(Relation& r, std::vector<char>& in, int first) {
  if (r.partOf.empty()) findParts(r);
  std::vector<std::vector<int>> candidates(r.partNames.size());
  for (int a = first; a < r.n; ++a) {
    if (in[a] && r.derived[a]) candidates[r.partOf[a]].push_back(a);
  }
  std::vector<int> start;
  for (std::size_t p = 0; p < candidates.size(); ++p) {
    const std::vector<int>& names = r.partNames[p];
    const std::vector<int>& list = candidates[p];
    const auto covered = [&] {
      start.clear();
      for (int a : names) {
        if (in[a]) start.push_back(a);
      }
      computeClosure(r.table, r.scratch, start, &names);
      return std::all_of(names.begin(), names.end(),
                         [&](int a) { return reached(r.scratch, a); });
    };
    std::size_t step = 1;
    for (std::size_t i = 0; i < list.size();) {
      const std::size_t end = std::min(list.size(), i + step);
      for (std::size_t j = i; j < end; ++j) in[list[j]] = 0;
      if (covered()) {
        i = end;
        step *= 2;
        continue;
      }
      for (std::size_t j = i; j < end; ++j) in[list[j]] = 1;
      if (end - i == 1) {
        ++i;  // kept
        step = 1;
      } else {
        step = (end - i) / 2;
      }
    }
  }
}

// Shrinks the superkey in to a key, name by name in ascending order. A name
// on no right side stays; one that a dependency with its left side in what
// is left makes goes without a closure (most of copies-2048's schema).
std::vector<int> minimize(Relation& r, std::vector<char> in) {
  std::size_t count = static_cast<std::size_t>(
      std::count(in.begin(), in.end(), static_cast<char>(1)));
  for (int a = 0; a < r.n; ++a) {
    if (!in[a] || !r.derived[a]) continue;
    in[a] = 0;
    bool follows = false;
    for (int i : r.makers[a]) {
      const std::vector<int>& left = r.cover[i].left;
      if (std::all_of(left.begin(), left.end(),
                      [&](int b) { return in[b] != 0; })) {
        follows = true;
        break;
      }
    }
    if (!follows && r.work + 2 * (count - 1) > r.workBudget) {
      // A closure from the other count - 1 names starts from and reaches
      // them all, which takes the work past the budget whatever it finds:
      // from here on the work counts no more, and only the key does.
      r.work = std::max(r.work, r.workBudget) + 1;
      in[a] = 1;
      shrinkByParts(r, in, a);
      break;
    }
    if (!follows) follows = determines(r, in, a);
    if (follows) {
      --count;
    } else {
      in[a] = 1;
    }
  }
  return membersOf(in);
}

bool within(const Bits& a, const Bits& b) {
  for (std::size_t w = 0; w < a.size(); ++w) {
    if (a[w] & ~b[w]) return false;
  }
  return true;
}

// Lucchesi and Osborn: from one key, each dependency X -> A of a cover and
// each key K holding A give the superkey X + (K - A); every key is reached
// from the first through those that hold no key found so far. Stops past
// kKeyBudget keys or kWorkBudget and returns false then.
bool enumerateKeys(Relation& r, std::vector<std::vector<int>>& keys) {
  const std::size_t words = wordsFor(static_cast<std::size_t>(r.n));
  std::vector<Bits> bits;
  const auto keep = [&](std::vector<int> key) {
    Bits b(words, 0);
    for (int a : key) setBit(b, a);
    bits.push_back(std::move(b));
    keys.push_back(std::move(key));
  };
  // The names on no right side are in every key: when they determine the
  // relation, they are its only key (each of memo-65536's 21,845 small
  // components, keyed by its one name on no right side).
  int missed = -1;
  if (superkey(r, r.core, missed)) {
    keep(r.core);
    return true;
  }
  keep(minimize(r, std::vector<char>(r.n, 1)));
  std::vector<char> in(r.n, 0);
  Bits candidate(words, 0);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::vector<int> key = keys[k];
    for (int a : key) {
      for (int i : r.makers[a]) {
        std::fill(in.begin(), in.end(), 0);
        for (int b : key) in[b] = 1;
        in[a] = 0;
        for (int b : r.cover[i].left) in[b] = 1;
        std::fill(candidate.begin(), candidate.end(), 0);
        for (int b = 0; b < r.n; ++b) {
          if (in[b]) setBit(candidate, b);
        }
        if (std::any_of(bits.begin(), bits.end(), [&](const Bits& known) {
              return within(known, candidate);
            })) {
          continue;
        }
        if (keys.size() == kKeyBudget || spent(r)) return false;
        keep(minimize(r, in));
      }
    }
  }
  return true;
}

// Returns the closure of the names in in, until goal is reached, as the
// dependency (by number) that first made each name: -1 for a name of in,
// -2 for none. Marks in support the names of in that the derivation of goal
// found uses, and returns whether there is one; support stays as it was
// when there is none.
bool derive(const Relation& r, const std::vector<char>& in, int goal,
            std::vector<int>& via, std::vector<int>& missing,
            std::vector<char>& support) {
  const DependencyTable& t = r.table;
  via.assign(static_cast<std::size_t>(r.n), -2);
  for (std::size_t d = 0; d + 1 < t.leftBegin.size(); ++d) {
    missing[d] = t.leftBegin[d + 1] - t.leftBegin[d];
  }
  std::vector<int> queue;
  for (int a = 0; a < r.n; ++a) {
    if (in[a]) {
      via[a] = -1;
      queue.push_back(a);
    }
  }
  const auto apply = [&](int d) {
    const int a = t.rights[t.rightBegin[d]];
    if (via[a] != -2) return false;
    via[a] = d;
    queue.push_back(a);
    return a == goal;
  };
  bool found = via[goal] != -2;
  for (std::size_t i = 0; !found && i < t.unconditional.size(); ++i) {
    found = apply(t.unconditional[i]);
  }
  for (std::size_t next = 0; !found && next < queue.size(); ++next) {
    const int a = queue[next];
    for (int i = t.userBegin[a]; !found && i < t.userBegin[a + 1]; ++i) {
      const int d = t.users[i];
      if (--missing[d] == 0) found = apply(d);
    }
  }
  if (!found) return false;
  std::fill(support.begin(), support.end(), 0);
  std::vector<int> stack{goal};
  std::vector<char> seen(static_cast<std::size_t>(r.n), 0);
  seen[goal] = 1;
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    if (via[a] == -1) {
      support[a] = 1;
      continue;
    }
    for (int i = t.leftBegin[via[a]]; i < t.leftBegin[via[a] + 1]; ++i) {
      const int b = t.lefts[i];
      if (!seen[b]) {
        seen[b] = 1;
        stack.push_back(b);
      }
    }
  }
  return true;
}

// Returns part, which determines goal, shrunk name by name in ascending
// order while the rest still does. A name that the latest derivation of goal
// does not use goes without a closure, since that derivation still holds:
// with the runs below, memo-65536's schema shrinks a part of 21,844 names
// in 261 closures. After a name goes, a run of the next ones
// is tried at once, doubled while runs go and halved when one does not: all
// of a run that can go together goes in turn as well. Pays on fan-2000,
// whose schema's part of 2,000 names, each the one a derivation uses in
// turn, takes 31 closures.
std::vector<int> shrink(const Relation& r, const std::vector<int>& part,
                        int goal) {
  std::vector<char> in(static_cast<std::size_t>(r.n), 0);
  for (int a : part) in[a] = 1;
  std::vector<int> via;
  std::vector<int> missing(r.table.leftBegin.size());
  std::vector<char> support(static_cast<std::size_t>(r.n), 0);
  derive(r, in, goal, via, missing, support);
  std::size_t step = 1;
  for (std::size_t i = 0; i < part.size();) {
    const int a = part[i];
    if (step == 1 && !support[a]) {
      in[a] = 0;
      ++i;
      continue;
    }
    const std::size_t end = std::min(part.size(), i + step);
    for (std::size_t j = i; j < end; ++j) in[part[j]] = 0;
    if (derive(r, in, goal, via, missing, support)) {
      i = end;
      step *= 2;
      continue;
    }
    for (std::size_t j = i; j < end; ++j) in[part[j]] = 1;
    if (step == 1) ++i;  // kept
    step = std::max<std::size_t>(1, step / 2);
  }
  return membersOf(in);
}

// Closures of up to 64 starts at once under dependencies with one name on
// the right, all over names 0 .. names - 1: word a holds bit k when name a is
// in the closure of start k. A name whose word grows wakes the dependencies
// that use it, so each name wakes them at most 64 times and a batch costs at
// most what its closures would one by one. Pays on page-10000, whose 40
// relations past the budget take some 13,000 closures of the source, most
// of them 64 at a time this way.
struct Closures {
  int names = 0;
  const std::vector<Fd>* fds = nullptr;
  std::vector<int> userBegin, users;  // per name, the dependencies using it
  std::vector<std::uint64_t> words;
  std::vector<int> queue;
  std::vector<char> queued;
};

Closures closuresOf(const std::vector<Fd>& fds, int names) {
  Closures c;
  c.names = names;
  c.fds = &fds;
  c.userBegin.assign(static_cast<std::size_t>(names) + 1, 0);
  for (const Fd& fd : fds) {
    for (int a : fd.left) ++c.userBegin[a + 1];
  }
  for (int a = 0; a < names; ++a) c.userBegin[a + 1] += c.userBegin[a];
  c.users.resize(static_cast<std::size_t>(c.userBegin[names]));
  std::vector<int> next(c.userBegin.begin(), c.userBegin.end() - 1);
  for (std::size_t d = 0; d < fds.size(); ++d) {
    for (int a : fds[d].left) c.users[next[a]++] = static_cast<int>(d);
  }
  c.words.assign(static_cast<std::size_t>(names), 0);
  c.queued.assign(static_cast<std::size_t>(names), 0);
  return c;
}

// Closes the starts that the caller has set in words, a bit per start, the
// starts' bits those of starts. A dependency whose right side every start
// reaches already is passed over unread: the pair tests of page-10000's
// relations past the budget reach most names from every start early
// (--normal-forms 1.33e9 instructions, 1.31e9 so).
void closeAll(Closures& c, std::uint64_t starts) {
  const std::vector<Fd>& fds = *c.fds;
  const auto grow = [&](int a, std::uint64_t bits) {
    if ((bits & ~c.words[a]) == 0) return;
    c.words[a] |= bits;
    if (!c.queued[a]) {
      c.queued[a] = 1;
      c.queue.push_back(a);
    }
  };
  c.queue.clear();
  for (int a = 0; a < c.names; ++a) {
    if (c.words[a] != 0) {
      c.queued[a] = 1;
      c.queue.push_back(a);
    }
  }
  for (const Fd& fd : fds) {
    if (fd.left.empty()) grow(fd.right, ~std::uint64_t{0});
  }
  for (std::size_t next = 0; next < c.queue.size(); ++next) {
    const int a = c.queue[next];
    c.queued[a] = 0;
    for (int i = c.userBegin[a]; i < c.userBegin[a + 1]; ++i) {
      const Fd& fd = fds[c.users[i]];
      if ((starts & ~c.words[fd.right]) == 0) continue;
      std::uint64_t bits = ~std::uint64_t{0};
      for (int b : fd.left) bits &= c.words[b];
      grow(fd.right, bits);
    }
  }
}

// Decides the forms of the relation from its cover; relation gives each
// number's number in the source, in the same order.
NumberedForm decide(Relation& r, const std::vector<int>& relation) {
  NumberedForm form;
  form.relation = relation;
  const auto setOf = [&](const std::vector<int>& numbers) {
    std::vector<int> set;
    set.reserve(numbers.size());
    for (int a : numbers) set.push_back(relation[a]);
    return set;
  };
  std::vector<std::vector<int>> keys;
  const bool complete = enumerateKeys(r, keys);
  form.keysCut = !complete;
  for (const auto& key : keys) form.keys.push_back(setOf(key));
  std::sort(form.keys.begin(), form.keys.end());

  // A name is prime once a key holds it; it is in no key when the keys are
  // all known, or when it is made and used by no dependency: a key holding
  // it would stay a superkey without it.
  std::vector<char> prime(r.n, 0);
  for (const auto& key : keys) {
    for (int a : key) prime[a] = 1;
  }
  std::vector<char> nonprime(r.n, 0);
  for (int a = 0; a < r.n; ++a) {
    nonprime[a] =
        !prime[a] && (complete || (r.derived[a] && !r.onLeft[a])) ? 1 : 0;
  }

  const auto witness = [&](NormalForm violated, const std::vector<int>& left,
                           int right, int missed, std::vector<int> key) {
    form.hasWitness = true;
    form.witness.violated = violated;
    form.witness.left = setOf(left);
    form.witness.right = relation[right];
    form.witness.missed = missed >= 0 ? relation[missed] : -1;
    form.witness.key = std::move(key);
  };

  // Any cover shows BCNF and 3NF: a violation implies one among its
  // dependencies with a left side that is no superkey.
  int bcnf = -1, bcnfMissed = -1;
  int third = -1, thirdMissed = -1;
  bool thirdOpen = false;
  const std::vector<int>* last = nullptr;
  bool lastSuper = true;
  int lastMissed = -1;
  // The closures of the left sides are taken up to 64 at a time, ahead of
  // the test that needs each, and counted as work when it does, as one by
  // one (--normal-forms on wide-2000: 9.1e8 instructions, 8.6e8 with them;
  // 2% less time).
  Closures closures;
  std::vector<int> slotOf;  // per position of the cover: its start, or -1
  const auto needsClosure = [&](const std::vector<int>& x) {
    return std::all_of(r.core.begin(), r.core.end(), [&](int a) {
      return std::binary_search(x.begin(), x.end(), a);
    });
  };
  const auto closeAhead = [&](std::size_t from) {
    if (slotOf.empty()) {
      closures = closuresOf(r.cover, r.n);
      slotOf.assign(r.cover.size(), -1);
    }
    std::fill(closures.words.begin(), closures.words.end(), std::uint64_t{0});
    int slots = 0;
    for (std::size_t j = from; j < r.cover.size() && slots < 64; ++j) {
      const std::vector<int>& x = r.cover[j].left;
      if ((j > from && r.cover[j - 1].left == x) || !needsClosure(x)) continue;
      for (int a : x) closures.words[a] |= std::uint64_t{1} << slots;
      slotOf[j] = slots++;
    }
    closeAll(closures,
             slots == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << slots) - 1);
  };
  // superkey, from the closures taken ahead.
  const auto isSuperkey = [&](std::size_t j, int& missed) {
    const std::vector<int>& x = r.cover[j].left;
    if (!needsClosure(x)) return superkey(r, x, missed);
    if (slotOf.empty() || slotOf[j] < 0) closeAhead(j);
    const int slot = slotOf[j];
    std::size_t reachedCount = 0;
    missed = -1;
    for (int a = 0; a < r.n; ++a) {
      if (closures.words[a] >> slot & 1u) {
        ++reachedCount;
      } else if (missed < 0) {
        missed = a;
      }
    }
    r.work += x.size() + reachedCount;
    return missed < 0;
  };
  std::size_t checked = 0;
  for (; checked < r.cover.size() && third < 0 && !spent(r); ++checked) {
    const Fd& fd = r.cover[checked];
    if (last == nullptr || *last != fd.left) {
      lastSuper = isSuperkey(checked, lastMissed);
      last = &fd.left;
    }
    if (lastSuper) continue;
    if (bcnf < 0) {
      bcnf = static_cast<int>(checked);
      bcnfMissed = lastMissed;
    }
    if (nonprime[fd.right]) {
      third = static_cast<int>(checked);
      thirdMissed = lastMissed;
    } else if (!prime[fd.right]) {
      thirdOpen = true;
    }
  }
  const bool allChecked = checked == r.cover.size() || third >= 0;
  if (!allChecked) thirdOpen = true;
  if (bcnf < 0) {
    if (allChecked) {
      form.least = form.most = NormalForm::kBCNF;
    } else {
      form.limit = Limit::kWork;
    }
    return form;
  }
  if (third < 0 && !thirdOpen) {
    form.least = form.most = NormalForm::k3NF;
    const Fd& fd = r.cover[static_cast<std::size_t>(bcnf)];
    witness(NormalForm::kBCNF, fd.left, fd.right, bcnfMissed, {});
    return form;
  }

  // 2NF fails exactly when a key without one name determines a name in no
  // key; the part is then shrunk while it still does.
  bool allParts = true;
  for (const auto& key : keys) {
    for (std::size_t drop = 0; drop < key.size(); ++drop) {
      if (spent(r)) {
        allParts = false;
        break;
      }
      std::vector<int> part = key;
      part.erase(part.begin() + static_cast<std::ptrdiff_t>(drop));
      close(r, part, nullptr);
      int right = -1;
      for (int a : r.scratch.reached) {
        if (nonprime[a] && (right < 0 || a < right)) right = a;
      }
      if (right < 0) continue;
      form.least = form.most = NormalForm::k1NF;
      witness(NormalForm::k2NF, shrink(r, part, right), right, -1, setOf(key));
      return form;
    }
  }
  if (third >= 0) {
    const Fd& fd = r.cover[static_cast<std::size_t>(third)];
    witness(NormalForm::k3NF, fd.left, fd.right, thirdMissed, {});
    form.most = NormalForm::k2NF;
    form.least = complete && allParts ? NormalForm::k2NF : NormalForm::k1NF;
  } else {
    const Fd& fd = r.cover[static_cast<std::size_t>(bcnf)];
    witness(NormalForm::kBCNF, fd.left, fd.right, bcnfMissed, {});
    form.most = NormalForm::k3NF;
    form.least = NormalForm::k1NF;
  }
  if (form.least != form.most) {
    form.limit = spent(r) ? Limit::kWork : Limit::kKeys;
  }
  return form;
}

// What the source's dependencies show of a relation whose projection is
// past the budget: one key, a dependency of the cover inside the relation
// whose left side is no superkey, and, where the pairs are few enough, the
// pair test: BCNF holds when no name A has A in the closure of the relation
// without A and some other name B; such a closure that misses B shows a
// violation. Its closures are taken under the dependencies that the
// projection was offered, which decide the same of the relation's names,
// up to 64 at a time: the key's as if each name tried went, again from the
// first that stays.
NumberedForm undecided(SourceTables& s, const std::vector<int>& relation) {
  NumberedForm form;
  form.limit = Limit::kNames;
  const int n = static_cast<int>(relation.size());
  form.relation = relation;
  std::vector<int> local(s.names, -1);
  for (int i = 0; i < n; ++i) local[relation[i]] = i;
  Closures c = closuresOf(s.projector.offered, s.projector.offeredNames);
  const auto clear = [&] {
    std::fill(c.words.begin(), c.words.end(), std::uint64_t{0});
  };
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const auto upTo = [](int k) {  // the bits below k, k at most 64
    return k >= 64 ? kAll : (std::uint64_t{1} << k) - 1;
  };
  std::vector<char> in(n, 1);
  // A name on no right side is reached from no start and stays: only the
  // others are tried, so that the batch goes on past such a name of the
  // key rather than starting again after it (page-10000: 1.233e9
  // instructions, 1.224e9 so).
  std::vector<char> derived(n, 0);
  for (const Fd& fd : s.projector.offered) {
    if (fd.right < n) derived[fd.right] = 1;
  }
  // Whether a name goes depends only on the names of its linked part under
  // the dependencies offered, since a closure reaches a part only through
  // its own names (and empty left sides, which apply anyway): so one batch
  // tries the next names of every part at once, start k without the next k
  // + 1 of each, and a part's answers count up to its first name kept. A
  // batch settles a kept name of every part, not of one (copies-2048, whose
  // relations past the budget are 2,048 parts each keeping a name:
  // --decompose 20.1e9 instructions, 2.8e9 so; page-10000
  // --normal-forms 0.775e9, 0.783e9).
  const int offeredNames = s.projector.offeredNames;
  std::vector<int> parent(static_cast<std::size_t>(offeredNames));
  for (int a = 0; a < offeredNames; ++a) parent[a] = a;
  const auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (const Fd& fd : s.projector.offered) {
    for (int a : fd.left) parent[find(a)] = find(fd.right);
  }
  std::vector<int> partOf(static_cast<std::size_t>(offeredNames), -1);
  std::vector<std::vector<int>> tried;  // per part, its names in order
  for (int a = 0; a < n; ++a) {
    if (!derived[a]) continue;
    int& part = partOf[find(a)];
    if (part < 0) {
      part = static_cast<int>(tried.size());
      tried.emplace_back();
    }
    tried[part].push_back(a);
  }
  std::vector<std::size_t> next(tried.size(), 0);  // per part: first untried
  std::vector<std::size_t> open(tried.size());     // parts with names left
  for (std::size_t p = 0; p < open.size(); ++p) open[p] = p;
  while (!open.empty()) {
    clear();
    for (int a = 0; a < n; ++a) {
      if (in[a]) c.words[a] = kAll;
    }
    std::size_t most = 0;
    for (std::size_t p : open) {
      const std::size_t count =
          std::min<std::size_t>(64, tried[p].size() - next[p]);
      for (std::size_t k = 0; k < count; ++k) {
        c.words[tried[p][next[p] + k]] = upTo(static_cast<int>(k));
      }
      most = std::max(most, count);
    }
    closeAll(c, upTo(static_cast<int>(most)));
    std::size_t kept = 0;
    for (std::size_t p : open) {
      const std::size_t count =
          std::min<std::size_t>(64, tried[p].size() - next[p]);
      std::size_t k = 0;
      for (; k < count; ++k) {
        const int a = tried[p][next[p] + k];
        if (!(c.words[a] >> k & 1u)) break;
        in[a] = 0;
      }
      next[p] += k < count ? k + 1 : count;
      if (next[p] < tried[p].size()) open[kept++] = p;
    }
    open.resize(kept);
  }
  std::vector<int> key;
  for (int i = 0; i < n; ++i) {
    if (in[i]) key.push_back(relation[i]);
  }
  form.keys.push_back(std::move(key));
  form.keysCut = true;
  form.keysSearched = false;

  const auto found = [&](const std::vector<int>& left, int right, int missed) {
    form.hasWitness = true;
    form.witness.violated = NormalForm::kBCNF;
    form.witness.left = left;
    form.witness.right = right;
    form.witness.missed = missed;
    form.most = NormalForm::k3NF;
    return form;
  };
  // Each dependency of the cover inside the relation, with a right-side
  // name of it outside its left side, in order: whether its left side
  // misses a name.
  const DependencyTable& t = s.table;
  const int total = static_cast<int>(t.leftBegin.size()) - 1;
  std::vector<std::pair<int, int>> inside;  // dependency, right side
  for (int d = 0; d < total; ++d) {
    const auto first = t.lefts.begin() + t.leftBegin[d];
    const auto last = t.lefts.begin() + t.leftBegin[d + 1];
    if (!std::all_of(first, last, [&](int a) { return local[a] >= 0; })) {
      continue;
    }
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      const int right = t.rights[i];
      if (local[right] < 0 || std::binary_search(first, last, right)) continue;
      inside.emplace_back(d, right);
      break;
    }
  }
  for (std::size_t from = 0; from < inside.size(); from += 64) {
    const std::size_t count = std::min<std::size_t>(64, inside.size() - from);
    clear();
    for (std::size_t k = 0; k < count; ++k) {
      const int d = inside[from + k].first;
      for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
        c.words[local[t.lefts[i]]] |= std::uint64_t{1} << k;
      }
    }
    closeAll(c, upTo(static_cast<int>(count)));
    for (std::size_t k = 0; k < count; ++k) {
      for (int a = 0; a < n; ++a) {
        if (c.words[a] >> k & 1u) continue;
        const int d = inside[from + k].first;
        return found(std::vector<int>(t.lefts.begin() + t.leftBegin[d],
                                      t.lefts.begin() + t.leftBegin[d + 1]),
                     inside[from + k].second, relation[a]);
      }
    }
  }
  if (static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2 >
      s.budgets.cover) {
    return form;
  }
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
  }
  bool anyPair = false;
  for (std::size_t from = 0; from < pairs.size(); from += 64) {
    const std::size_t count = std::min<std::size_t>(64, pairs.size() - from);
    clear();
    for (int a = 0; a < n; ++a) c.words[a] = upTo(static_cast<int>(count));
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t bit = std::uint64_t{1} << k;
      c.words[pairs[from + k].first] &= ~bit;
      c.words[pairs[from + k].second] &= ~bit;
    }
    closeAll(c, upTo(static_cast<int>(count)));
    for (std::size_t k = 0; k < count; ++k) {
      const auto [i, j] = pairs[from + k];
      const bool hasI = c.words[i] >> k & 1u;
      const bool hasJ = c.words[j] >> k & 1u;
      if (hasI != hasJ) {
        std::vector<int> rest;
        for (int a = 0; a < n; ++a) {
          if (a != i && a != j) rest.push_back(relation[a]);
        }
        return hasI ? found(rest, relation[i], relation[j])
                    : found(rest, relation[j], relation[i]);
      }
      anyPair = anyPair || hasI;
    }
  }
  if (!anyPair) {
    form.least = form.most = NormalForm::kBCNF;
    form.limit = Limit::kNone;
  }
  return form;
}

NumberedForm formOf(SourceTables& s, const std::vector<int>& relation) {
  std::vector<Fd> cover;
  const int n = static_cast<int>(relation.size());
  if (!project(s.projector, relation, s.budgets.cover, cover)) {
    if (n > kExactNames) return undecided(s, relation);
    cover = projectBySubsets(s.table, s.scratch, relation);
  }
  Relation r = relationOf(n, std::move(cover));
  r.workBudget = s.budgets.work;
  return decide(r, relation);
}

}  // namespace

namespace {

// Visits the form of each component, and then of the schema when asked.
void visitForms(const Source& source, bool schema,
                const std::function<void(const NumberedForm&)>& visit,
                const NormalFormBudgets& budgets) {
  SourceTables s;
  s.budgets = budgets;
  s.names = source.index.names.size();
  s.table = minimalCover(source.dependencies, s.names);
  s.projector = projectorOf(s.table, s.names);
  std::vector<int> relation;
  const std::vector<int>& begin = source.componentBegin;
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    relation.assign(source.componentNames.begin() + begin[c],
                    source.componentNames.begin() + begin[c + 1]);
    visit(formOf(s, relation));
  }
  if (!schema) return;
  relation.resize(s.names);
  for (std::size_t a = 0; a < relation.size(); ++a) {
    relation[a] = static_cast<int>(a);
  }
  visit(formOf(s, relation));
}

}  // namespace

void visitNormalForms(const Source& source,
                      const std::function<void(const NumberedForm&)>& visit,
                      const NormalFormBudgets& budgets) {
  visitForms(source, true, visit, budgets);
}

void visitComponentForms(
    const Source& source,
    const std::function<void(const NumberedForm&)>& visit) {
  visitForms(source, false, visit, NormalFormBudgets{});
}

void visitNormalForms(const Decomposition& decomposition,
                      const DependencySet& dependencies,
                      const std::function<void(const RelationForm&)>& visit,
                      const NormalFormBudgets& budgets) {
  const Source source = numberSource(decomposition, dependencies);
  const AttributeIndex& index = source.index;
  const auto named = [&](const NumberedForm& numbered) {
    RelationForm form;
    form.relation = namesOf(index, numbered.relation);
    for (const std::vector<int>& key : numbered.keys) {
      form.keys.push_back(namesOf(index, key));
    }
    form.keysCut = numbered.keysCut;
    form.keysSearched = numbered.keysSearched;
    form.least = numbered.least;
    form.most = numbered.most;
    form.hasWitness = numbered.hasWitness;
    const NumberedWitness& w = numbered.witness;
    form.witness.violated = w.violated;
    form.witness.left = namesOf(index, w.left);
    if (w.right >= 0) form.witness.right = index.names[w.right];
    if (w.missed >= 0) form.witness.missed = index.names[w.missed];
    form.witness.key = namesOf(index, w.key);
    form.limit = numbered.limit;
    visit(form);
  };
  visitNormalForms(source, named, budgets);
}

NormalFormReport normalForms(const Decomposition& decomposition,
                             const DependencySet& dependencies,
                             const NormalFormBudgets& budgets) {
  NormalFormReport report;
  visitNormalForms(
      decomposition, dependencies,
      [&](const RelationForm& form) { report.components.push_back(form); },
      budgets);
  report.schema = report.components.back();
  report.components.pop_back();
  return report;
}

}  // namespace fdkeeper
