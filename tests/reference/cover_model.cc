/*
 * Works on dependency sets held as bit masks, with everything resting on one fixed point, closure.
 * implies asks closure for each dependency in turn, and projection, coverFaults and minimumCount
 * are built on those two. Sets are passed by value or const reference and no state outlives a
 * call, so the functions can be called in any order.
 */
#include "tests/reference/cover_model.h"

#include <cstddef>

namespace fdkeeper::cover_model {

namespace {

bool holds(Mask set, Mask part) { return (part & ~set) == 0; }

std::string show(Mask mask) {
  std::string text = "{";
  for (int a : namesOf(mask)) {
    if (text.size() > 1) text += ",";
    text += std::to_string(a);
  }
  return text + "}";
}

std::string show(const MaskFd& d) {
  return show(d.left) + "->" + show(d.right);
}

// Tries every choice of k of the candidates from first on, beside chosen,
// for one that implies the dependencies.
bool chooseLefts(const MaskFds& dependencies, const MaskFds& candidates,
                 std::size_t first, int k, MaskFds& chosen) {
  // Only one direction needs testing: each candidate's right side comes from the closure under the
  // dependencies, so the chosen ones follow from them already.
  if (k == 0) return implies(chosen, dependencies);
  for (std::size_t i = first;
       i + static_cast<std::size_t>(k) <= candidates.size(); ++i) {
    chosen.push_back(candidates[i]);
    const bool found =
        chooseLefts(dependencies, candidates, i + 1, k - 1, chosen);
    // Undone before the result is looked at, so chosen comes back as it was passed in on both
    // outcomes.
    chosen.pop_back();
    if (found) return true;
  }
  return false;
}

}  // namespace

Mask maskOf(const std::vector<int>& names) {
  Mask mask = 0;
  // Names must lie in 0..63, as a shift by 64 or more is undefined.
  for (int a : names) mask |= Mask{1} << a;
  return mask;
}

std::vector<int> namesOf(Mask mask) {
  std::vector<int> names;
  for (int a = 0; a < 64; ++a) {
    if (mask >> a & 1u) names.push_back(a);
  }
  return names;
}

Mask closure(const MaskFds& dependencies, Mask start) {
  Mask result = start;
  for (bool grew = true; grew;) {
    grew = false;
    for (const MaskFd& d : dependencies) {
      // The second test makes grew mean real growth; without it, one applicable dependency would
      // keep the loop running for ever.
      if (holds(result, d.left) && !holds(result, d.right)) {
        result |= d.right;
        grew = true;
      }
    }
  }
  return result;
}

bool implies(const MaskFds& a, const MaskFds& b) {
  for (const MaskFd& d : b) {
    if (!holds(closure(a, d.left), d.right)) return false;
  }
  return true;
}

MaskFds projection(const MaskFds& dependencies, Mask relation) {
  MaskFds result;
  // Every subset of the relation, the empty one first.
  Mask x = 0;
  do {
    const Mask gained = closure(dependencies, x) & relation & ~x;
    if (gained != 0) result.push_back({x, gained});
    // Subtracting the relation carries through the bits outside it, giving the next larger subset:
    // for 101 the steps are 000, 001, 100, 101, then 000 again, which ends the loop.
    x = (x - relation) & relation;
  } while (x != 0);
  return result;
}

std::string coverFaults(const MaskFds& given, const MaskFds& cover) {
  std::string faults;
  if (!implies(cover, given)) faults += "does not imply the given set\n";
  if (!implies(given, cover)) faults += "does not follow from the given set\n";
  for (std::size_t d = 0; d < cover.size(); ++d) {
    const MaskFd& fd = cover[d];
    const std::string at = show(fd) + ": ";
    // An empty right side also draws the later lines, since it follows from anything.
    if (fd.right == 0) faults += at + "empty right side\n";
    if ((fd.right & fd.left) != 0) faults += at + "right side meets left\n";
    for (int b : namesOf(fd.left)) {
      if (holds(closure(cover, fd.left & ~(Mask{1} << b)), fd.right)) {
        faults += at + "left name " + std::to_string(b) + " can go\n";
      }
    }
    for (int a : namesOf(fd.right)) {
      MaskFds fewer = cover;
      // The rest of the dependency stays in place, so a name is reported only if the remaining
      // names and the other dependencies still give it.
      fewer[d].right &= ~(Mask{1} << a);
      if (closure(fewer, fd.left) >> a & 1u) {
        faults += at + "right name " + std::to_string(a) + " can go\n";
      }
    }
    MaskFds others = cover;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(d));
    if (implies(others, {fd})) faults += at + "follows from the others\n";
    for (std::size_t e = 0; e < d; ++e) {
      if (cover[e].left == fd.left) faults += at + "left side repeats\n";
    }
  }
  return faults;
}

int minimumCount(const MaskFds& dependencies, Mask all, int most) {
  // A set equivalent to the dependencies with k of them gives one of k
  // dependencies L -> closure of L, and shrinking each L while its closure
  // stays gives one whose left sides are among the candidates.
  MaskFds candidates;
  Mask left = 0;
  do {
    const Mask reach = closure(dependencies, left);
    bool reduced = reach != left;
    for (int b : namesOf(left)) {
      const Mask rest = left & ~(Mask{1} << b);
      // A name that the rest of the left side determines can leave with the closure kept. With 0
      // -> 1, the left side {0,1} is dropped because {0} already gives 1.
      reduced = reduced && !(closure(dependencies, rest) >> b & 1u);
    }
    if (reduced) candidates.push_back({left, reach & ~left});
    left = (left - all) & all;
  } while (left != 0);
  MaskFds chosen;
  for (int k = 0; k <= most; ++k) {
    // Sizes are tried upward, so the first hit is the minimum; it is 0 when every dependency is
    // trivial.
    if (chooseLefts(dependencies, candidates, 0, k, chosen)) return k;
  }
  return most + 1;
}

}  // namespace fdkeeper::cover_model
