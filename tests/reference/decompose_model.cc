/*
 * Turns a schema into bit positions once, in the constructor, and then answers each question by
 * brute force over masks. closure is the base of the normal form tests and of preserves, while
 * lossless runs a tableau chase on the stored dependencies instead. somePreservingBcnf combines
 * them: bcnf picks the candidate relations, and lossless and preserves judge each selection. The
 * methods are const, so they share only the names and dependencies fixed at construction.
 */
#include "tests/reference/decompose_model.h"

#include <algorithm>
#include <functional>

namespace fdkeeper::design_model {

namespace {

bool within(unsigned a, unsigned b) { return (a & ~b) == 0; }

}  // namespace

// names_ must be filled before the body runs, because bits looks up each name's position there.
Model::Model(const AttributeSet& schema, const DependencySet& dependencies)
    : names_(schema.begin(), schema.end()) {
  for (const Dependency& d : dependencies) {
    dependencies_.push_back({bits(d.first), bits(d.second)});
  }
}

unsigned Model::bits(const AttributeSet& names) const {
  unsigned result = 0;
  for (const Attribute& name : names) {
    const auto at = std::find(names_.begin(), names_.end(), name);
    result |= 1u << (at - names_.begin());
  }
  return result;
}

unsigned Model::closure(unsigned x) const {
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [left, right] : dependencies_) {
      if (within(left, x) && !within(right, x)) {
        x |= right;
        changed = true;
      }
    }
  }
  return x;
}

bool Model::bcnf(unsigned r) const {
  // A subset of r is never larger than r as a number, so counting up to r and skipping masks with
  // foreign bits meets every subset.
  for (unsigned x = 0; x <= r; ++x) {
    if (!within(x, r)) continue;
    const unsigned c = closure(x);
    // With A -> B on ABC, x = 001 has closure 011: it gains B but misses C, so ABC fails. On AB
    // the same x determines everything, and the relation passes.
    if ((c & r & ~x) != 0 && !within(r, c)) return false;
  }
  return true;
}

bool Model::thirdNormalForm(unsigned r) const {
  unsigned prime = 0;
  for (unsigned k = 0; k <= r; ++k) {
    if (!within(k, r) || !within(r, closure(k))) continue;
    bool minimal = true;
    for (unsigned a = 1; a <= k; a <<= 1) {
      // Dropping single names is enough, since closure is monotone: if a smaller subset were a
      // superkey, some subset with one name less would be too.
      if ((k & a) && within(r, closure(k & ~a))) minimal = false;
    }
    if (minimal) prime |= k;
  }
  for (unsigned x = 0; x <= r; ++x) {
    if (!within(x, r)) continue;
    const unsigned c = closure(x);
    if (within(r, c)) continue;
    // prime must be complete by now. With AB -> C and C -> A the keys are AB and BC, so every name
    // is prime and C -> A is allowed here, though bcnf rejects it.
    if (!within(c & r & ~x, prime)) return false;
  }
  return true;
}

bool Model::lossless(const std::vector<unsigned>& design) const {
  const std::size_t columns = names_.size();
  std::vector<std::vector<int>> rows;
  for (std::size_t i = 0; i < design.size(); ++i) {
    std::vector<int> row(columns);
    for (std::size_t j = 0; j < columns; ++j) {
      // 0 is the shared symbol and i + 1 is row i's own, so the minimum taken below always prefers
      // the shared one.
      row[j] = (design[i] >> j & 1u) ? 0 : static_cast<int>(i) + 1;
    }
    rows.push_back(row);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [left, right] : dependencies_) {
      for (std::size_t p = 0; p < rows.size(); ++p) {
        for (std::size_t q = 0; q < rows.size(); ++q) {
          bool agree = true;
          for (std::size_t j = 0; j < columns; ++j) {
            if ((left >> j & 1u) && rows[p][j] != rows[q][j]) agree = false;
          }
          if (!agree) continue;
          for (std::size_t j = 0; j < columns; ++j) {
            if (!(right >> j & 1u) || rows[p][j] == rows[q][j]) continue;
            const int high = std::max(rows[p][j], rows[q][j]);
            const int low = std::min(rows[p][j], rows[q][j]);
            // The whole column is rewritten, not just the two rows, because equal symbols stand
            // for the same value. Symbols only decrease, which bounds the passes.
            for (auto& row : rows) {
              if (row[j] == high) row[j] = low;
            }
            changed = true;
          }
        }
      }
    }
  }
  return std::any_of(rows.begin(), rows.end(), [](const std::vector<int>& r) {
    return std::all_of(r.begin(), r.end(), [](int s) { return s == 0; });
  });
}

bool Model::preserves(const std::vector<unsigned>& design, unsigned left,
                      unsigned right) const {
  unsigned reach = left;
  for (bool changed = true; changed;) {
    changed = false;
    for (unsigned r : design) {
      for (unsigned z = 0; z <= r; ++z) {
        if (!within(z, r) || !within(z, reach)) continue;
        // The closure uses all dependencies, but only names inside r are kept, so nothing crosses
        // between relations except through reach.
        const unsigned more = closure(z) & r;
        if (!within(more, reach)) {
          reach |= more;
          changed = true;
        }
      }
    }
  }
  return within(right, reach);
}

bool Model::somePreservingBcnf(
    const std::vector<std::pair<unsigned, unsigned>>& dependencies) const {
  std::vector<unsigned> candidates;
  for (unsigned s = 1; s <= all(); ++s) {
    if (bcnf(s)) candidates.push_back(s);
  }
  std::vector<unsigned> chosen;
  const std::function<bool(std::size_t)> search = [&](std::size_t i) {
    if (i == candidates.size()) {
      // An empty selection is no design, and is refused even if there is nothing to preserve.
      if (chosen.empty() || !lossless(chosen)) return false;
      return std::all_of(dependencies.begin(), dependencies.end(),
                         [&](const std::pair<unsigned, unsigned>& d) {
                           return preserves(chosen, d.first, d.second);
                         });
    }
    if (search(i + 1)) return true;
    const unsigned s = candidates[i];
    for (unsigned c : chosen) {
      // Candidates are distinct, so this keeps the selection an antichain; the branch without s
      // was already searched above.
      if (within(s, c) || within(c, s)) return false;
    }
    chosen.push_back(s);
    const bool found = search(i + 1);
    chosen.pop_back();
    return found;
  };
  return search(0);
}

}  // namespace fdkeeper::design_model
