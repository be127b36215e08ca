// Marks of (state, name) pairs for the reach's resumable closures.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fdkeeper {
namespace reach_internal {

// A marked (state, attribute) pair: whether the state's closure holds the
// attribute, and the first of the waits that its arrival ends.
struct Mark {
  int wait = -1;
  bool reached = false;
};

// Open addressing over keys (state + 1) << 32 | attribute, cleared through
// the list of slots in use, so that clearing costs what was stored.
class MarkTable {
 public:
  std::size_t size() const { return used_.size(); }

  // Returns the position of the mark of (state, attribute), made when new;
  // a later call may move every mark, so positions last until then.
  std::size_t find(int state, int attribute) {
    if (2 * (used_.size() + 1) > keys_.size()) grow();
    const std::uint64_t key = (static_cast<std::uint64_t>(state) + 1) << 32 |
                              static_cast<std::uint32_t>(attribute);
    std::size_t slot = slotOf(key);
    while (keys_[slot] != key) {
      if (keys_[slot] == 0) {
        keys_[slot] = key;
        marks_[slot] = Mark{};
        used_.push_back(slot);
        break;
      }
      slot = (slot + 1) & (keys_.size() - 1);
    }
    return slot;
  }
  Mark& at(std::size_t slot) { return marks_[slot]; }

  void clear() {
    for (std::size_t slot : used_) keys_[slot] = 0;
    used_.clear();
  }

 private:
  std::size_t slotOf(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  void grow() {
    const std::vector<std::uint64_t> keys = std::move(keys_);
    const std::vector<Mark> marks = std::move(marks_);
    const std::size_t capacity = std::max<std::size_t>(64, 2 * keys.size());
    shift_ = 64 - __builtin_ctzll(capacity);
    keys_.assign(capacity, 0);
    marks_.assign(capacity, Mark{});
    used_.clear();
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
      if (keys[slot] == 0) continue;
      std::size_t to = slotOf(keys[slot]);
      while (keys_[to] != 0) to = (to + 1) & (capacity - 1);
      keys_[to] = keys[slot];
      marks_[to] = marks[slot];
      used_.push_back(to);
    }
  }

  std::vector<std::uint64_t> keys_;  // 0: free
  std::vector<Mark> marks_;
  std::vector<std::size_t> used_;
  int shift_ = 64;
};

}  // namespace reach_internal
}  // namespace fdkeeper
