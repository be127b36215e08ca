// What the reach keeps of the closures it ran: each component's answer for
// a part, the closures of single names, and what a name held by many
// components gives them.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "depend/bits.h"
#include "depend/reach_engine.h"

namespace fdkeeper {

namespace reach_internal {

namespace {

std::uint64_t answerKey(const ReachEngine& e, int c) {
  // From c + 1: from 0, a first name 0 of component 0 would leave no trace.
  std::uint64_t h = (static_cast<std::uint64_t>(c) + 1) * 0x9E3779B97F4A7C15u;
  for (int a : e.part) {
    h = (h ^ static_cast<std::uint32_t>(a)) * 0x100000001B3u;
    h ^= h >> 29;
  }
  return h;
}

// Returns the slot of the answer of key, or the free slot where it goes.
std::size_t answerSlot(const ReachEngine& e, std::uint64_t key) {
  const std::size_t mask = e.answerSlots.size() - 1;
  std::size_t slot = static_cast<std::size_t>(key ^ key >> 32) & mask;
  while (e.answerSlots[slot] != 0 &&
         e.answers[static_cast<std::size_t>(e.answerSlots[slot]) - 1].key !=
             key) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Doubles the slots, keeping them at most half full.
void growAnswers(ReachEngine& e) {
  e.answerSlots.assign(std::max<std::size_t>(64, 2 * e.answerSlots.size()), 0);
  for (std::size_t i = 0; i < e.answers.size(); ++i) {
    e.answerSlots[answerSlot(e, e.answers[i].key)] = static_cast<int>(i) + 1;
  }
}

// Returns the closure of the single name a, made on first need.
const Bits& singleClosure(ReachEngine& e, int a) {
  Bits& closure = e.single[a];
  if (!closure.empty()) return closure;
  const std::size_t names = e.single.size();
  closure.assign(wordsFor(names), 0);
  if (e.full.empty()) e.full.assign(names, 0);
  const bool stopped = computeClosure(*e.table, e.scratch, {a}, nullptr,
                                      nullptr, e.anyFull ? &e.full : nullptr);
  std::size_t onRight = 0;
  for (int b : e.scratch.reached) {
    setBit(closure, b);
    onRight += e.onRight[b] ? 1 : 0;
  }
  if (stopped) {
    for (std::size_t b = 0; b < names; ++b) {
      if (e.onRight[b]) setBit(closure, static_cast<int>(b));
    }
  }
  if (stopped || onRight == e.rightNames) {
    e.full[a] = 1;
    e.anyFull = true;
  }
  return closure;
}

}  // namespace

// A name held by many components gives each of them that holds no other
// name of the reach yet the part inside it of the name's own closure: that
// closure runs once for all of them, and the components that it gives
// nothing are not visited until a second name of theirs comes. It carries
// the fan, whose hub r1 lies in every component (fan-2000 --explain: 1.6e8
// instructions, 1.5e9 without). The answers are made on first need, as
// far as they fit within the budget; returns false for a name whose answers
// do not fit, which takes the components' visits instead.
bool passReady(ReachEngine& e, int a) {
  if (e.passAt[a] != kPassUnmade) return e.passAt[a] != kPassRefused;
  std::size_t size = e.passData.size() + 1;
  for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
    size += 2 + e.members[e.holders[i]].size();
  }
  if (size > e.budget) {
    e.passAt[a] = kPassRefused;
    return false;
  }
  e.passAt[a] = static_cast<int>(e.passData.size());
  // The closure of a alone is the one unionOfSingles keeps: where those fit,
  // it is made once for both (page-10000 with --explain: 94 of the 124
  // names passed on had theirs made again).
  const std::size_t names = e.index->names.size();
  const Bits* single = nullptr;
  if (names * wordsFor(names) <= e.budget) {
    if (e.single.empty()) e.single.resize(names);
    single = &singleClosure(e, a);
  } else {
    computeClosure(*e.table, e.scratch, {a}, nullptr);
  }
  std::vector<int>& given = e.passData;
  for (int i = e.holderBegin[a]; i < e.holderBegin[a + 1]; ++i) {
    const int c = e.holders[i];
    const std::size_t at = given.size();
    given.push_back(c);
    given.push_back(0);
    for (int b : e.members[c]) {
      if (b != a &&
          (single != nullptr ? hasBit(*single, b) : reached(e.scratch, b))) {
        given.push_back(b);
      }
    }
    given[at + 1] = static_cast<int>(given.size() - at - 2);
    if (given[at + 1] == 0) given.resize(at);
  }
  given.push_back(-1);
  return true;
}

// Adds to the reach what a's closure gives the components passed over for it.
void passOn(ReachEngine& e, int a) {
  const std::vector<int>& given = e.passData;
  for (auto i = static_cast<std::size_t>(e.passAt[a]); given[i] >= 0;
       i += 2 + static_cast<std::size_t>(given[i + 1])) {
    const int c = given[i];
    if (!e.present[c] || e.passedStamp[c] != e.epoch || e.partCount[c] != 1) {
      continue;
    }
    for (int k = 0; k < given[i + 1]; ++k) giveFrom(e, given[i + 2 + k], c);
  }
}

// Adds to the reach what component c gave before for the part in e.part;
// returns false when it is not kept.
bool recall(ReachEngine& e, int c) {
  if (e.answers.empty()) return false;
  const int at = e.answerSlots[answerSlot(e, answerKey(e, c))];
  if (at == 0) return false;
  const Answer& answer = e.answers[static_cast<std::size_t>(at) - 1];
  const auto part = e.answerNames.begin();
  if (answer.component != c ||
      !std::equal(part + answer.begin, part + answer.partEnd, e.part.begin(),
                  e.part.end())) {
    return false;
  }
  for (int i = answer.partEnd; i < answer.end; ++i) {
    giveFrom(e, e.answerNames[i], c);
  }
  return true;
}

// Keeps what component c adds to the part in e.part: the names from
// e.reach[from] on.
void remember(ReachEngine& e, int c, std::size_t from) {
  const std::size_t size = e.part.size() + e.reach.size() - from;
  if (e.answerNames.size() + size > e.budget) {
    e.answers.clear();
    e.answerNames.clear();
    std::fill(e.answerSlots.begin(), e.answerSlots.end(), 0);
    if (size > e.budget) return;
  }
  if (2 * (e.answers.size() + 1) > e.answerSlots.size()) growAnswers(e);
  const std::uint64_t key = answerKey(e, c);
  int& slot = e.answerSlots[answerSlot(e, key)];
  if (slot != 0) return;
  slot = static_cast<int>(e.answers.size()) + 1;
  Answer answer{key, c, static_cast<int>(e.answerNames.size()), 0, 0};
  e.answerNames.insert(e.answerNames.end(), e.part.begin(), e.part.end());
  answer.partEnd = static_cast<int>(e.answerNames.size());
  e.answerNames.insert(e.answerNames.end(),
                       e.reach.begin() + static_cast<std::ptrdiff_t>(from),
                       e.reach.end());
  answer.end = static_cast<int>(e.answerNames.size());
  e.answers.push_back(answer);
}

// Sets e.lower to the union of the closures of the single names of e.part;
// returns false when they are not at hand. They are kept only when all of
// them fit within the budget, so that a union costs O(s) at most.
bool unionOfSingles(ReachEngine& e) {
  const std::size_t names = e.index->names.size();
  const std::size_t words = wordsFor(names);
  if (e.part.empty() || e.closuresRun < names || names * words > e.budget) {
    return false;
  }
  // Sized here, where they are used: an empty set for each name cost 24
  // bytes a name where they never are (copies-4096: 2 MB).
  if (e.single.empty()) e.single.resize(names);
  e.lower.assign(words, 0);
  for (int a : e.part) {
    const Bits& closure = singleClosure(e, a);
    for (std::size_t w = 0; w < closure.size(); ++w) e.lower[w] |= closure[w];
  }
  return true;
}

}  // namespace reach_internal

}  // namespace fdkeeper
