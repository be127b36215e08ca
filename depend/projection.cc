#include "depend/projection.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

namespace fdkeeper {

namespace {

// The dependencies while names are eliminated: each with one name on the
// right, indexed by the names they make and use. One implied by another
// with the same right side and a left side within its own is never added,
// and one added drops those it implies so, checked against the latest
// kPruned alive makers of its right side to bound the cost.
constexpr std::size_t kPruned = 256;

// Empties the pool for a relation of n names and m in all, keeping what it
// allocated: page-10000's 41 relations each fill about 20,000 dependencies.
void reset(EliminationPool& pool, int n, int m) {
  pool.firstListed = n;
  pool.lefts.clear();
  pool.leftBegin.assign(1, 0);
  pool.right.clear();
  pool.signature.clear();
  pool.alive.clear();
  const std::size_t names = static_cast<std::size_t>(m);
  for (auto* lists : {&pool.makersOf, &pool.usersOf}) {
    if (lists->size() < names) lists->resize(names);
    for (std::size_t a = 0; a < names; ++a) (*lists)[a].clear();
  }
  if (pool.signaturesOf.size() < names) pool.signaturesOf.resize(names);
  for (std::size_t a = 0; a < names; ++a) pool.signaturesOf[a].clear();
  pool.stale.assign(names, 0);
  pool.made.assign(names, 0);
  pool.used.assign(names, 0);
  pool.count = 0;
}

// Computes into s.seen and s.missing the closure of the relation, but for
// the names of a rank below the least of the relation's, which reach none
// of its names: what it holds of the names that reach the relation is the
// whole closure's, since deriving such a name takes only dependencies
// whose right sides reach it too. Pays on ladder-5000 and fan-2000, where
// the closure of a component climbs the whole ladder or walks the whole
// chain, away from the component.
void closeTowards(Projector& s, const std::vector<int>& relation) {
  const DependencyTable& t = *s.table;
  if (++s.epoch == 0) {
    std::fill(s.seen.begin(), s.seen.end(), 0u);
    std::fill(s.counted.begin(), s.counted.end(), 0u);
    s.epoch = 1;
  }
  int least = std::numeric_limits<int>::max();  // none for no name
  for (int a : relation) least = std::min(least, s.rank[a]);
  // Held apart from s, whose arrays could otherwise be its epoch for all the
  // compiler knows (ladder-5000 walks the whole ladder from each component).
  const unsigned epoch = s.epoch;
  unsigned* const seen = s.seen.data();
  unsigned* const counted = s.counted.data();
  int* const missing = s.missing.data();
  const int* const rank = s.rank.data();
  std::vector<int> queue;
  const auto reach = [&](int a) {
    if (seen[a] == epoch || rank[a] < least) return;
    seen[a] = epoch;
    queue.push_back(a);
  };
  const auto apply = [&](int d) {
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      reach(t.rights[i]);
    }
  };
  for (int a : relation) reach(a);
  for (int d : t.unconditional) apply(d);
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int a = queue[next];
    for (int i = t.userBegin[a]; i < t.userBegin[a + 1]; ++i) {
      const int d = t.users[i];
      if (counted[d] != epoch) {
        counted[d] = epoch;
        missing[d] = t.leftBegin[d + 1] - t.leftBegin[d];
      }
      if (--missing[d] == 0) apply(d);
    }
  }
}

inline std::uint64_t signatureBit(int a) {
  return std::uint64_t{1} << (a & 63);
}

void kill(EliminationPool& pool, int id) {
  pool.alive[id] = 0;
  --pool.count;
  --pool.made[pool.right[id]];
  // Left sides ascend, so that the names listed end them.
  for (std::size_t i = pool.leftBegin[id + 1];
       i > pool.leftBegin[id] && pool.lefts[i - 1] >= pool.firstListed; --i) {
    --pool.used[pool.lefts[i - 1]];
  }
}

// Drops the dead from the makers of name a from position from on.
void sweep(EliminationPool& pool, int a, std::size_t from) {
  std::vector<int>& makers = pool.makersOf[a];
  std::vector<std::uint64_t>& signatures = pool.signaturesOf[a];
  std::size_t to = from;
  for (std::size_t i = from; i < makers.size(); ++i) {
    if (!pool.alive[makers[i]]) continue;
    makers[to] = makers[i];
    signatures[to] = signatures[i];
    ++to;
  }
  makers.resize(to);
  signatures.resize(to);
}

// The dependencies offered for one user of an eliminated name, one per
// maker of it, up to 64 makers at a time: all have the user's right side
// and hold the rest of its left side. A maker Y of that right side passes
// the signature test against the offer from maker P only if what Y has
// beyond the rest lies within P's signature (Y within the offer), or Y
// holds the rest and P's signature (the offer within Y); per bit, the
// makers whose signature has it give at once every P that Y may meet.
// candidates lists, per maker of the batch, the positions among the latest
// kPruned that may meet its offer, newest first; add scans only them and
// the batch's own. A drop moves the positions and lets older makers into
// the latest kPruned, so the batch then starts again at its next offer.
// Pays on page-10000, whose eliminations offer 1M dependencies in batches
// of about 14, each meeting fewer than one of the latest makers.
// Up to 64 makers of an eliminated name, as a step offers them: per bit,
// the makers whose signature has it, and per 4 bits of a signature at
// once (nibble j, value v at 16 * j + v), the makers whose signature has
// there no bit outside v.
struct MakerGroup {
  int count = 0;
  const std::uint64_t* signatures = nullptr;  // per maker
  std::uint64_t all = 0;                      // a bit per maker
  std::uint64_t any = 0;                      // their signatures joined
  std::uint64_t withBit[64] = {};
  bool withinMade = false;  // within is made when first needed
  std::uint64_t within[256] = {};
};

void setGroup(MakerGroup& g, const std::uint64_t* signatures, int count) {
  g.count = count;
  g.signatures = signatures;
  g.all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  g.any = 0;
  std::fill(std::begin(g.withBit), std::end(g.withBit), std::uint64_t{0});
  g.withinMade = false;
  for (int p = 0; p < count; ++p) {
    g.any |= signatures[p];
    for (std::uint64_t bits = signatures[p]; bits != 0; bits &= bits - 1) {
      g.withBit[__builtin_ctzll(bits)] |= std::uint64_t{1} << p;
    }
  }
}

void makeWithin(MakerGroup& g) {
  std::fill(std::begin(g.within), std::end(g.within), std::uint64_t{0});
  for (int p = 0; p < g.count; ++p) {
    for (std::size_t j = 0; j < 16; ++j) {
      g.within[16 * j + (g.signatures[p] >> (4 * j) & 15u)] |= std::uint64_t{1}
                                                               << p;
    }
  }
  // Each value then gathers the makers of the values within it.
  for (std::size_t j = 0; j < 16; ++j) {
    std::uint64_t* row = g.within + 16 * j;
    for (int k = 1; k < 16; k <<= 1) {
      for (int v = 0; v < 16; ++v) {
        if (v & k) row[v] |= row[v ^ k];
      }
    }
  }
  g.withinMade = true;
}

struct Batch {
  bool valid = false;
  std::size_t oldEnd = 0;  // the right side's makers when the batch began
  std::size_t from = 0;    // the oldest position sorted into candidates
  int right = 0;
  std::uint64_t rest = 0;
  MakerGroup* group = nullptr;
  int slot = 0;  // the maker of the group whose offer add is given
  std::vector<std::vector<std::size_t>> candidates =
      std::vector<std::vector<std::size_t>>(64);
  // Per maker of the group, the positions of the batch's own makers that
  // may meet its offer, oldest first.
  std::vector<std::vector<std::size_t>> own =
      std::vector<std::vector<std::size_t>>(64);
  std::vector<std::size_t> dropped;  // positions dropped by the latest offer
};

// The makers of the group whose offers a maker with signature bits may
// meet: by the signature test, within the offer or holding it.
std::uint64_t mayMeet(MakerGroup& g, std::uint64_t rest, std::uint64_t bits) {
  const std::uint64_t beyond = bits & ~rest;
  std::uint64_t may = (beyond & ~g.any) == 0 ? g.all : 0;
  for (std::uint64_t left = beyond; left != 0 && may != 0; left &= left - 1) {
    may &= g.withBit[__builtin_ctzll(left)];
  }
  if ((rest & ~bits) == 0) {
    if (!g.withinMade) makeWithin(g);
    std::uint64_t inside = g.all;
    for (std::size_t j = 0; j < 16; ++j) {
      inside &= g.within[16 * j + (bits >> (4 * j) & 15u)];
    }
    may |= inside;
  }
  return may;
}

// Sorts the makers of the batch's right side at positions from .. to - 1
// into the candidates of each maker of the group, newest first, after
// those there.
void sortInto(const EliminationPool& pool, Batch& batch, std::size_t from,
              std::size_t to) {
  const std::uint64_t* const signatures = pool.signaturesOf[batch.right].data();
  const std::uint64_t rest = batch.rest;
  MakerGroup& g = *batch.group;
  for (std::size_t i = to; i > from; --i) {
    const std::uint64_t bits = signatures[i - 1];
    // Most makers have a bit beyond the rest that no maker of the group
    // has, and miss a bit of the rest.
    if ((bits & ~rest & ~g.any) != 0 && (rest & ~bits) != 0) continue;
    for (std::uint64_t may = mayMeet(g, rest, bits); may != 0; may &= may - 1) {
      batch.candidates[__builtin_ctzll(may)].push_back(i - 1);
    }
  }
}

// Starts the batch of the user whose right side is batch.right and whose
// left side without the eliminated name has the signature batch.rest.
void startBatch(EliminationPool& pool, Batch& batch) {
  const int right = batch.right;
  if (pool.stale[right]) {
    sweep(pool, right, 0);
    pool.stale[right] = 0;
  }
  batch.valid = true;
  batch.oldEnd = pool.signaturesOf[right].size();
  batch.from = batch.oldEnd > kPruned ? batch.oldEnd - kPruned : 0;
  for (int p = 0; p < batch.group->count; ++p) {
    batch.candidates[p].clear();
    batch.own[p].clear();
  }
  sortInto(pool, batch, batch.from, batch.oldEnd);
}

// After a drop, moves the positions of the batch past those dropped, which
// are ascending, for the makers of the group after the one given.
void shiftPast(Batch& batch) {
  const std::vector<std::size_t>& dropped = batch.dropped;
  const auto shifted = [&](std::size_t i) {
    return i - static_cast<std::size_t>(
                   std::lower_bound(dropped.begin(), dropped.end(), i) -
                   dropped.begin());
  };
  batch.oldEnd = shifted(batch.oldEnd);
  batch.from = shifted(batch.from);
  for (int p = batch.slot + 1; p < batch.group->count; ++p) {
    for (std::vector<std::size_t>* list :
         {&batch.candidates[p], &batch.own[p]}) {
      std::size_t to = 0;
      for (std::size_t i : *list) {
        if (std::binary_search(dropped.begin(), dropped.end(), i)) continue;
        (*list)[to++] = shifted(i);
      }
      list->resize(to);
    }
  }
}

// Adds left -> right, whose signature is given, unless a maker of right
// among the latest kPruned has its left side within left; drops those of
// them whose left side holds left. With a valid batch, scans only the
// makers that it leaves.
void add(EliminationPool& pool, const int* left, const int* leftEnd, int right,
         std::uint64_t signature, Batch* batch) {
  if (pool.stale[right]) {
    sweep(pool, right, 0);
    pool.stale[right] = 0;
  }
  const int* const makers = pool.makersOf[right].data();
  const std::uint64_t* const signatures = pool.signaturesOf[right].data();
  const std::size_t end = pool.makersOf[right].size();
  const std::size_t begin = end > kPruned ? end - kPruned : 0;
  const bool batched = batch != nullptr && batch->valid;
  if (batched) {
    // Drops let older makers into the latest kPruned.
    if (begin < batch->from) {
      sortInto(pool, *batch, begin, batch->from);
      batch->from = begin;
    }
    batch->dropped.clear();
  }
  const std::size_t length = static_cast<std::size_t>(leftEnd - left);
  bool killed = false;
  std::size_t firstKilled = end;
  // Returns true when the maker at position i refuses left.
  const auto meets = [&](std::size_t i) {
    const std::uint64_t bits = signatures[i];
    const std::uint64_t both = bits | signature;
    if (both != signature && both != bits) return false;
    const int id = makers[i];
    const auto first =
        pool.lefts.begin() + static_cast<std::ptrdiff_t>(pool.leftBegin[id]);
    const auto last = pool.lefts.begin() +
                      static_cast<std::ptrdiff_t>(pool.leftBegin[id + 1]);
    const std::size_t size = pool.leftBegin[id + 1] - pool.leftBegin[id];
    if (both == signature && size <= length &&
        std::includes(left, leftEnd, first, last)) {
      return true;
    }
    if (both == bits && length <= size &&
        std::includes(first, last, left, leftEnd)) {
      kill(pool, id);
      killed = true;
      firstKilled = std::min(firstKilled, i);
      if (batched) batch->dropped.push_back(i);
    }
    return false;
  };
  bool refused = false;
  if (batched) {
    const std::vector<std::size_t>& own = batch->own[batch->slot];
    for (std::size_t k = own.size(); !refused && k > 0; --k) {
      refused = meets(own[k - 1]);
    }
    for (std::size_t i : batch->candidates[batch->slot]) {
      if (refused || i < begin) break;
      refused = meets(i);
    }
  } else {
    for (std::size_t i = end; !refused && i > begin; --i) {
      refused = meets(i - 1);
    }
  }
  if (killed) {
    sweep(pool, right, firstKilled);
    if (batched) {
      std::sort(batch->dropped.begin(), batch->dropped.end());
      shiftPast(*batch);
    }
  }
  if (refused) return;
  if (batched) {
    MakerGroup& g = *batch->group;
    const std::uint64_t later =
        g.all & ~((std::uint64_t{2} << batch->slot) - 1);
    for (std::uint64_t may = mayMeet(g, batch->rest, signature) & later;
         may != 0; may &= may - 1) {
      batch->own[__builtin_ctzll(may)].push_back(pool.makersOf[right].size());
    }
  }
  const int id = static_cast<int>(pool.right.size());
  pool.makersOf[right].push_back(id);
  pool.signaturesOf[right].push_back(signature);
  ++pool.made[right];
  for (const int* a = leftEnd; a != left && a[-1] >= pool.firstListed; --a) {
    pool.usersOf[a[-1]].push_back(id);
    ++pool.used[a[-1]];
  }
  pool.lefts.insert(pool.lefts.end(), left, leftEnd);
  pool.leftBegin.push_back(pool.lefts.size());
  pool.right.push_back(right);
  pool.signature.push_back(signature);
  pool.alive.push_back(1);
  ++pool.count;
}

// Returns the alive dependencies among ids and marks them dead.
std::vector<int> take(EliminationPool& pool, const std::vector<int>& ids) {
  std::vector<int> taken;
  for (int id : ids) {
    if (!pool.alive[id]) continue;
    kill(pool, id);
    pool.stale[pool.right[id]] = 1;
    taken.push_back(id);
  }
  return taken;
}

}  // namespace

std::vector<int> ranksOf(const DependencyTable& t, std::size_t names) {
  const std::size_t nodes = names + t.leftBegin.size() - 1;
  const auto first = [&](std::size_t v) {
    return v < names ? t.userBegin[v] : t.rightBegin[v - names];
  };
  const auto last = [&](std::size_t v) {
    return v < names ? t.userBegin[v + 1] : t.rightBegin[v - names + 1];
  };
  const auto target = [&](std::size_t v, int i) {
    return v < names ? names + static_cast<std::size_t>(t.users[i])
                     : static_cast<std::size_t>(t.rights[i]);
  };
  std::vector<int> order(nodes, -1), low(nodes), rank(nodes, -1);
  std::vector<char> onStack(nodes, 0);
  std::vector<std::size_t> stack, path;
  std::vector<int> edge;
  int counter = 0, ranks = 0;
  const auto open = [&](std::size_t v) {
    order[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = 1;
    path.push_back(v);
    edge.push_back(first(v));
  };
  for (std::size_t root = 0; root < nodes; ++root) {
    if (order[root] >= 0) continue;
    open(root);
    while (!path.empty()) {
      const std::size_t v = path.back();
      if (edge.back() < last(v)) {
        const std::size_t w = target(v, edge.back()++);
        if (order[w] < 0) {
          open(w);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      path.pop_back();
      edge.pop_back();
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
      if (low[v] != order[v]) continue;
      std::size_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = 0;
        rank[w] = ranks;
      } while (w != v);
      ++ranks;
    }
  }
  rank.resize(names);
  return rank;
}

Projector projectorOf(const DependencyTable& cover, std::size_t names) {
  Projector s;
  s.table = &cover;
  s.localOf.assign(names, -1);
  indexByKey(names, cover.rightBegin, cover.rights, s.makerBegin, s.makers);
  const int count = static_cast<int>(cover.leftBegin.size()) - 1;
  s.taken.assign(static_cast<std::size_t>(count), 0);
  s.rank = ranksOf(cover, names);
  s.seen.assign(names, 0);
  s.counted.assign(static_cast<std::size_t>(count), 0);
  s.missing.assign(static_cast<std::size_t>(count), 0);
  return s;
}

// Only the dependencies whose left side lies within the closure of the
// relation can apply to a part of it, and of those only the ones that make
// a name of the relation, or a name on the left side of one kept, and so on
// back (each of memo-65536's 21,845 small components keeps 1 of the cover's
// 43,679). Eliminating a name c outside the relation then replaces the
// dependencies that mention it by each X -> A where P -> c and Q -> A were
// there with c in Q and X the names of P and Q but c (Gottlob's
// resolution): what follows among the other names stays the same. Names go
// in order of least growth at the time: such pairs less the dependencies
// they replace, as Davis and Putnam's elimination orders its variables
// (wide-2000: --normal-forms 7.25e8 instructions, 7.68e8 by the pairs
// alone; page-10000 1% more).
// The bound: taking the dependencies that can help is a closure and a walk
// back over the cover, O(||F||), and writing them in the relation's numbers
// and sorting them O(||F|| * (m + log ||F||)). Each of at most m steps offers
// at most 4 * budget dependencies (checked before it starts), each a union
// of O(m) checked against at most 256 makers in O(m) each; a step's sweeps
// and batches touch each kept dependency a bounded number of times (a batch
// sorts at most 256 makers per user and group, each in O(64), and a drop
// moves the positions it holds, at most 256 per maker), and at
// most 20 * budget are ever kept (16 * budget before the last step), each
// of at most m names. Ordering a step's users by right side takes
// O(budget * log budget), and the tests of which makers stay at most 256
// per offer, each O(1).
bool project(Projector& projector, const std::vector<int>& relation,
             std::size_t budget, std::vector<Fd>& cover) {
  Projector& s = projector;
  closeTowards(s, relation);
  const DependencyTable& t = *s.table;
  const auto applies = [&](int d) {
    return t.leftBegin[d] == t.leftBegin[d + 1] ||
           (s.counted[d] == s.epoch && s.missing[d] == 0);
  };
  if (++s.stamp == 0) {
    std::fill(s.taken.begin(), s.taken.end(), 0u);
    s.stamp = 1;
  }
  const int n = static_cast<int>(relation.size());
  std::vector<int> named = relation;  // the names given a number
  for (int i = 0; i < n; ++i) s.localOf[relation[i]] = i;
  std::vector<int> deps;
  for (std::size_t next = 0; next < named.size(); ++next) {
    const int a = named[next];
    for (int i = s.makerBegin[a]; i < s.makerBegin[a + 1]; ++i) {
      const int d = s.makers[i];
      if (s.taken[d] == s.stamp || !applies(d)) continue;
      s.taken[d] = s.stamp;
      deps.push_back(d);
      for (int j = t.leftBegin[d]; j < t.leftBegin[d + 1]; ++j) {
        const int b = t.lefts[j];
        if (s.localOf[b] < 0) {
          s.localOf[b] = static_cast<int>(named.size());
          named.push_back(b);
        }
      }
    }
  }
  const int m = static_cast<int>(named.size());
  // The offers are sorted as numbers in one flat table, each left side
  // once, before they become Fds, which then keep their memory from one
  // relation to the next: sorting and copying Fds took page-10000's
  // --normal-forms 9% of its instructions.
  std::vector<int> lefts;
  std::vector<int> leftBegin{0};
  // Per offer: a key that most comparisons need alone, its left side and
  // its right side. The key holds the left side's size and its first name,
  // or, where each name fits in 9 bits, its first 6 names, which order
  // most left sides of a size by themselves (page-10000: 1.224e9
  // instructions, 1.211e9 so).
  struct Offer {
    std::uint64_t key;
    int left;
    int right;
  };
  std::vector<Offer> offers;
  const bool packed = m <= 512;  // sizes then fit in 10 bits
  for (int d : deps) {
    const int k = static_cast<int>(leftBegin.size()) - 1;
    const std::size_t from = lefts.size();
    for (int i = t.leftBegin[d]; i < t.leftBegin[d + 1]; ++i) {
      // Inserted in order: left sides are short.
      const int a = s.localOf[t.lefts[i]];
      std::size_t j = lefts.size();
      lefts.push_back(a);
      for (; j > from && lefts[j - 1] > a; --j) lefts[j] = lefts[j - 1];
      lefts[j] = a;
    }
    const auto first = lefts.begin() + static_cast<std::ptrdiff_t>(from);
    leftBegin.push_back(static_cast<int>(lefts.size()));
    const std::size_t size = lefts.size() - from;
    std::uint64_t key;
    if (packed) {
      key = static_cast<std::uint64_t>(size) << 54;
      for (std::size_t i = 0; i < size && i < 6; ++i) {
        key |= static_cast<std::uint64_t>(lefts[from + i]) << (45 - 9 * i);
      }
    } else {
      key = static_cast<std::uint64_t>(size) << 32 |
            (first == lefts.end() ? 0u : static_cast<std::uint32_t>(*first));
    }
    for (int i = t.rightBegin[d]; i < t.rightBegin[d + 1]; ++i) {
      const int right = s.localOf[t.rights[i]];
      if (right >= 0 && !std::binary_search(first, lefts.end(), right)) {
        offers.push_back({key, k, right});
      }
    }
  }
  for (int a : named) s.localOf[a] = -1;
  // The order of Fd.
  std::sort(offers.begin(), offers.end(), [&](const Offer& x, const Offer& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.left != y.left) {
      const auto xl = lefts.begin() + leftBegin[x.left];
      const auto xe = lefts.begin() + leftBegin[x.left + 1];
      const auto [xd, yd] =
          std::mismatch(xl, xe, lefts.begin() + leftBegin[y.left]);
      if (xd != xe) return *xd < *yd;
    }
    return x.right < y.right;
  });
  std::vector<Fd>& fds = s.offered;
  fds.resize(offers.size());
  s.offeredNames = m;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const int k = offers[i].left;
    fds[i].left.assign(lefts.begin() + leftBegin[k],
                       lefts.begin() + leftBegin[k + 1]);
    fds[i].right = offers[i].right;
  }

  EliminationPool& pool = s.pool;
  reset(pool, n, m);
  for (const Fd& fd : fds) {
    std::uint64_t signature = 0;
    for (int a : fd.left) signature |= signatureBit(a);
    add(pool, fd.left.data(), fd.left.data() + fd.left.size(), fd.right,
        signature, nullptr);
  }
  std::vector<int> outside;
  for (int c = n; c < m; ++c) outside.push_back(c);
  // Per right side with users in a step: its makers sure to stay.
  std::vector<std::size_t> perSide(static_cast<std::size_t>(m), 0);
  std::vector<std::uint64_t> restSignatures;
  std::vector<std::uint64_t> makerSignatures;
  std::vector<MakerGroup> groups;  // made at a step's first batch
  std::vector<int> restNames, left;
  Batch batch;
  // At most (20 * budget)^2, well within 64 bits.
  const auto growth = [&](int a) {
    const auto made = static_cast<std::int64_t>(pool.made[a]);
    const auto used = static_cast<std::int64_t>(pool.used[a]);
    return made * used - made - used;
  };
  while (!outside.empty()) {
    std::size_t best = 0;
    std::int64_t least = growth(outside[0]);
    for (std::size_t i = 1; i < outside.size(); ++i) {
      const std::int64_t grows = growth(outside[i]);
      if (grows < least) {
        best = i;
        least = grows;
      }
    }
    const int c = outside[best];
    outside[best] = outside.back();
    outside.pop_back();
    const std::vector<int> makers = take(pool, pool.makersOf[c]);
    std::vector<int> users = take(pool, pool.usersOf[c]);
    if (pool.count + makers.size() * users.size() > 4 * budget ||
        pool.right.size() > 16 * budget) {
      return false;
    }
    // The users go by right side, the side of fewest makers first, each
    // side's in the order taken: what a dependency offered meets, refuses
    // and drops are all of its own right side, so each side ends the step
    // as it would in the order taken, and those of one side keep their
    // order among the ids. A maker of a side there before the step can go in it
    // only if its left side holds the rest of a user's and a maker's of c: the
    // others stay to its end, with what each side done has made. Once
    // those pass the budget the step can only end past it (page-10000's 40
    // relations past the budget stop so about halfway into their last
    // step: --normal-forms 2.09e9 instructions, 1.95e9 so, 6% less time).
    // An offer costs about the makers of its side that it is checked
    // against, and adds about one dependency whatever its side, so that
    // the sides of fewest makers pass the budget at least cost
    // (page-10000: 1.255e9 instructions, 1.232e9 so, where the commonest
    // side went first).
    // A step that cannot pass the budget keeps the order taken.
    const bool mayFail = pool.count + makers.size() * users.size() > budget;
    std::size_t staying = pool.count;  // at the end of the step, at least
    if (mayFail) {
      std::size_t allowed = kPruned * makers.size() * users.size();
      std::stable_sort(users.begin(), users.end(), [&](int x, int y) {
        const int a = pool.right[x], b = pool.right[y];
        return pool.made[a] != pool.made[b] ? pool.made[a] < pool.made[b]
                                            : a < b;
      });
      for (std::size_t k = 0; k < users.size();) {
        const int right = pool.right[users[k]];
        std::size_t end = k;
        restSignatures.clear();
        for (; end < users.size() && pool.right[users[end]] == right; ++end) {
          const int u = users[end];
          std::uint64_t rest = 0;
          for (std::size_t i = pool.leftBegin[u]; i < pool.leftBegin[u + 1];
               ++i) {
            if (pool.lefts[i] != c) rest |= signatureBit(pool.lefts[i]);
          }
          restSignatures.push_back(rest);
        }
        // Within what the step's offers may scan, else all may go.
        const std::size_t tests =
            pool.makersOf[right].size() * (makers.size() + end - k);
        std::size_t mayGo = tests <= allowed ? 0 : pool.made[right];
        allowed -= std::min(allowed, tests);
        for (int d : pool.makersOf[right]) {
          if (mayGo == pool.made[right]) break;
          if (!pool.alive[d]) continue;
          const std::uint64_t bits = pool.signature[d];
          const auto within = [&](std::uint64_t x) { return (x & ~bits) == 0; };
          // The side's users are few beside the makers of c, and hold the
          // maker less often (page-10000: 3% of its instructions).
          if (std::any_of(restSignatures.begin(), restSignatures.end(),
                          within) &&
              std::any_of(makers.begin(), makers.end(),
                          [&](int p) { return within(pool.signature[p]); })) {
            ++mayGo;
          }
        }
        perSide[right] = pool.made[right] - mayGo;
        staying -= mayGo;
        k = end;
      }
    }
    makerSignatures.clear();
    for (int p : makers) makerSignatures.push_back(pool.signature[p]);
    bool grouped = false;
    for (std::size_t k = 0; k < users.size(); ++k) {
      const int u = users[k];
      if (mayFail && k > 0 && pool.right[users[k - 1]] != pool.right[u]) {
        const int done = pool.right[users[k - 1]];
        staying = staying - perSide[done] + pool.made[done];
        perSide[done] = 0;
        if (staying > budget) return false;
      }
      restNames.clear();
      std::uint64_t restSignature = 0;
      for (std::size_t i = pool.leftBegin[u]; i < pool.leftBegin[u + 1]; ++i) {
        const int a = pool.lefts[i];
        if (a == c) continue;
        restNames.push_back(a);
        restSignature |= signatureBit(a);
      }
      const int right = pool.right[u];
      batch.valid = false;
      // A batch pays where the right side has many makers to rule out
      // (page-10000); wide-2000's short lists would only pay for the start.
      const bool batched =
          makers.size() > 1 && pool.makersOf[right].size() >= 64;
      batch.right = right;
      batch.rest = restSignature;
      for (std::size_t q = 0; q < makers.size(); ++q) {
        const int p = makers[q];
        if (batched && q % 64 == 0) {
          if (!grouped) {
            groups.resize(std::max(groups.size(), (makers.size() + 63) / 64));
            for (std::size_t g = 0; g < makers.size(); g += 64) {
              setGroup(groups[g / 64], makerSignatures.data() + g,
                       static_cast<int>(
                           std::min<std::size_t>(64, makers.size() - g)));
            }
            grouped = true;
          }
          batch.group = &groups[q / 64];
          startBatch(pool, batch);
        }
        batch.slot = static_cast<int>(q % 64);
        const int* first = pool.lefts.data() + pool.leftBegin[p];
        const int* last = pool.lefts.data() + pool.leftBegin[p + 1];
        // No left side in the pool holds its own right side, so the union
        // does exactly when p's does (wide-2000 offers 1M unions).
        // The signature rules most makers out without the search.
        if ((pool.signature[p] & signatureBit(right)) != 0 &&
            std::binary_search(first, last, right)) {
          continue;
        }
        // left only grows, so that no union pays for clearing it.
        const std::size_t most =
            restNames.size() + static_cast<std::size_t>(last - first);
        if (left.size() < most) left.resize(most);
        const auto end = std::set_union(restNames.begin(), restNames.end(),
                                        first, last, left.data());
        add(pool, left.data(), end, right, restSignature | pool.signature[p],
            &batch);
      }
    }
    if (mayFail && !users.empty()) perSide[pool.right[users.back()]] = 0;
    if (pool.count > budget) return false;
  }
  for (std::size_t id = 0; id < pool.right.size(); ++id) {
    if (!pool.alive[id]) continue;
    Fd fd;
    fd.left.assign(
        pool.lefts.begin() + static_cast<std::ptrdiff_t>(pool.leftBegin[id]),
        pool.lefts.begin() +
            static_cast<std::ptrdiff_t>(pool.leftBegin[id + 1]));
    fd.right = pool.right[id];
    cover.push_back(std::move(fd));
  }
  return true;
}

std::vector<Fd> projectBySubsets(const DependencyTable& table,
                                 ClosureScratch& scratch,
                                 const std::vector<int>& relation) {
  const int n = static_cast<int>(relation.size());
  const std::uint32_t all = (std::uint32_t{1} << n) - 1;
  std::vector<std::uint32_t> closure(std::size_t{all} + 1, 0);
  std::vector<int> start;
  for (std::uint32_t x = 0; x <= all; ++x) {
    start.clear();
    for (int i = 0; i < n; ++i) {
      if (x >> i & 1u) start.push_back(relation[i]);
    }
    computeClosure(table, scratch, start, &relation);
    for (int i = 0; i < n; ++i) {
      if (reached(scratch, relation[i])) closure[x] |= std::uint32_t{1} << i;
    }
  }
  std::vector<Fd> fds;
  for (std::uint32_t x = 0; x <= all; ++x) {
    std::uint32_t minimal = closure[x] & ~x;
    for (int i = 0; i < n; ++i) {
      if (x >> i & 1u) minimal &= ~closure[x & ~(std::uint32_t{1} << i)];
    }
    for (int a = 0; a < n; ++a) {
      if (!(minimal >> a & 1u)) continue;
      Fd fd;
      for (int i = 0; i < n; ++i) {
        if (x >> i & 1u) fd.left.push_back(i);
      }
      fd.right = a;
      fds.push_back(std::move(fd));
    }
  }
  return fds;
}

}  // namespace fdkeeper
