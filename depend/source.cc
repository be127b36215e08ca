#include "depend/source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

namespace fdkeeper {

namespace {

std::uint64_t hashOf(std::string_view name) {
  // FNV-1a: names are short, and any byte may differ.
  std::uint64_t hash = 14695981039346656037u;
  for (const char byte : name) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211u;
  }
  return hash;
}

void growSlots(SourceBuilder& b) {
  const std::size_t capacity = std::max<std::size_t>(64, 2 * b.slots.size());
  b.slots.assign(capacity, 0);
  for (std::size_t n = 0; n < b.names.size(); ++n) {
    std::size_t slot = hashOf(b.names[n]) & (capacity - 1);
    while (b.slots[slot] != 0) slot = (slot + 1) & (capacity - 1);
    b.slots[slot] = static_cast<int>(n) + 1;
  }
}

// Runs of numbers, run i being values[begin[i] .. begin[i + 1]).
struct Runs {
  std::vector<int>& begin;
  std::vector<int>& values;
  std::size_t size() const { return begin.size() - 1; }
  const int* first(std::size_t i) const { return values.data() + begin[i]; }
  const int* last(std::size_t i) const { return values.data() + begin[i + 1]; }
};

// Renumbers every value by rank, then sorts each run and drops its repeats:
// each run becomes the ascending numbers of a set.
void renumber(Runs runs, const std::vector<int>& rank) {
  for (int& value : runs.values) value = rank[value];
  std::size_t to = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto first = runs.values.begin() + runs.begin[i];
    const auto last = runs.values.begin() + runs.begin[i + 1];
    std::sort(first, last);
    const auto end = std::unique(first, last);
    runs.begin[i] = static_cast<int>(to);
    to = static_cast<std::size_t>(
        std::copy(first, end, runs.values.begin() + static_cast<long>(to)) -
        runs.values.begin());
  }
  runs.begin.back() = static_cast<int>(to);
  runs.values.resize(to);
}

// Set order on runs: lexicographic over the ascending numbers, which ascend
// as the names do, a proper prefix first.
bool runLess(const Runs& runs, std::size_t i, std::size_t j) {
  return std::lexicographical_compare(runs.first(i), runs.last(i),
                                      runs.first(j), runs.last(j));
}

bool runEqual(const Runs& runs, std::size_t i, std::size_t j) {
  return std::equal(runs.first(i), runs.last(i), runs.first(j), runs.last(j));
}

// Returns the items (positions in the runs of each side) in the set order of
// their sides, compared side after side, with the repeats dropped. Each item
// is written as its numbers + 1 side after side, each side ended by a 0, so
// that a proper prefix sorts first; as much of that as fits in 64 bits makes
// its key. Keys decide most comparisons with no look at the runs, which
// scattered reads make slow; an item that fits its key whole is equal to
// another exactly when their keys are. Sorting by keys pays on every family
// of many dependencies (mined, local).
std::vector<int> sortedItems(const std::vector<Runs>& sides,
                             std::size_t names) {
  int width = 1;
  while ((std::size_t{1} << width) <= names + 1) ++width;
  const int symbols = 64 / width;
  struct Item {
    std::uint64_t key;
    int item;
    bool whole;
  };
  std::vector<Item> items(sides.front().size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint64_t key = 0;
    int room = symbols;
    const auto put = [&](std::uint64_t symbol) {
      if (room == 0) return false;
      key = key << width | symbol;
      --room;
      return true;
    };
    bool whole = true;
    for (const Runs& side : sides) {
      for (const int* a = side.first(i); a != side.last(i) && whole; ++a) {
        whole = put(static_cast<std::uint64_t>(*a) + 1);
      }
      whole = whole && put(0);
    }
    key <<= width * room;
    items[i] = {key, static_cast<int>(i), whole};
  }
  const auto fullLess = [&](int x, int y) {
    for (const Runs& side : sides) {
      if (runLess(side, x, y)) return true;
      if (runLess(side, y, x)) return false;
    }
    return false;
  };
  // Least significant digit first, sixteen bits a pass, skipping a digit
  // that every key shares: keys are short and left-aligned, so few passes
  // remain. Stable, so equal keys keep the items' order.
  std::vector<Item> spare(items.size());
  std::vector<std::size_t> count(std::size_t{1} << 16);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0);
    for (const Item& item : items) ++count[(item.key >> shift) & 0xFFFF];
    if (!items.empty() &&
        count[(items.front().key >> shift) & 0xFFFF] == items.size()) {
      continue;
    }
    std::size_t sum = 0;
    for (std::size_t& c : count) sum += std::exchange(c, sum);
    for (const Item& item : items) {
      spare[count[(item.key >> shift) & 0xFFFF]++] = item;
    }
    items.swap(spare);
  }
  // Equal keys are both whole, and then equal items, or both cut short; only
  // those last need their runs compared.
  for (std::size_t k = 0; k < items.size();) {
    std::size_t end = k + 1;
    while (end < items.size() && items[end].key == items[k].key) ++end;
    if (end - k > 1 && !items[k].whole) {
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(k),
                items.begin() + static_cast<std::ptrdiff_t>(end),
                [&](const Item& x, const Item& y) {
                  return fullLess(x.item, y.item);
                });
    }
    k = end;
  }
  std::vector<int> order;
  order.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0 && items[k].key == items[k - 1].key) {
      const int x = items[k - 1].item, y = items[k].item;
      const bool same =
          items[k].whole ||
          std::all_of(sides.begin(), sides.end(),
                      [&](const Runs& side) { return runEqual(side, x, y); });
      if (same) continue;
    }
    order.push_back(items[k].item);
  }
  return order;
}

void appendRun(const Runs& from, std::size_t i, std::vector<int>& begin,
               std::vector<int>& values) {
  values.insert(values.end(), from.first(i), from.last(i));
  begin.push_back(static_cast<int>(values.size()));
}

}  // namespace

int intern(SourceBuilder& b, std::string_view name) {
  if (2 * (b.names.size() + 1) > b.slots.size()) growSlots(b);
  const std::size_t mask = b.slots.size() - 1;
  std::size_t slot = hashOf(name) & mask;
  while (b.slots[slot] != 0) {
    const int n = b.slots[slot] - 1;
    if (b.names[n] == name) return n;
    slot = (slot + 1) & mask;
  }
  b.names.emplace_back(name);
  b.slots[slot] = static_cast<int>(b.names.size());
  return static_cast<int>(b.names.size()) - 1;
}

void closeComponent(SourceBuilder& b) {
  b.componentBegin.push_back(static_cast<int>(b.componentNames.size()));
}

void closeDependency(SourceBuilder& b) {
  b.leftBegin.push_back(static_cast<int>(b.lefts.size()));
  b.rightBegin.push_back(static_cast<int>(b.rights.size()));
}

Source finishSource(SourceBuilder&& b, std::vector<int>* finalNumbers) {
  Source source;
  // Numbers in byte order of the names: std::string compares bytes as
  // unsigned values, a proper prefix first.
  std::vector<int> order(b.names.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int x, int y) { return b.names[x] < b.names[y]; });
  std::vector<int> rank(order.size());
  source.index.names.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = static_cast<int>(k);
    source.index.names.push_back(std::move(b.names[order[k]]));
  }
  b.slots = {};
  if (finalNumbers != nullptr) *finalNumbers = rank;

  const Runs components{b.componentBegin, b.componentNames};
  renumber(components, rank);
  source.componentNames.reserve(components.values.size());
  for (const int c : sortedItems({components}, order.size())) {
    appendRun(components, c, source.componentBegin, source.componentNames);
  }

  const Runs lefts{b.leftBegin, b.lefts}, rights{b.rightBegin, b.rights};
  renumber(lefts, rank);
  renumber(rights, rank);
  DependencyTable& t = source.dependencies;
  const std::vector<int> sorted = sortedItems({lefts, rights}, order.size());
  t.leftBegin.reserve(sorted.size() + 1);
  t.rightBegin.reserve(sorted.size() + 1);
  t.lefts.reserve(lefts.values.size());
  t.rights.reserve(rights.values.size());
  t.leftBegin.assign(1, 0);
  t.rightBegin.assign(1, 0);
  for (const int d : sorted) {
    if (lefts.first(d) == lefts.last(d)) {
      t.unconditional.push_back(static_cast<int>(t.leftBegin.size()) - 1);
    }
    appendRun(lefts, d, t.leftBegin, t.lefts);
    appendRun(rights, d, t.rightBegin, t.rights);
  }
  indexUsers(t, source.index.names.size());
  return source;
}

Source numberSource(const Decomposition& decomposition,
                    const DependencySet& dependencies) {
  Source source;
  source.index = indexAttributes(dependencies, decomposition);
  for (const AttributeSet& component : decomposition) {
    appendNumbers(source.index, component, source.componentNames);
    source.componentBegin.push_back(
        static_cast<int>(source.componentNames.size()));
  }
  source.dependencies = tabulate(source.index, dependencies);
  return source;
}

Decomposition decompositionOf(const Source& source) {
  Decomposition decomposition;
  const std::vector<int>& begin = source.componentBegin;
  for (std::size_t i = 0; i + 1 < begin.size(); ++i) {
    decomposition.insert(
        decomposition.end(),
        namesOf(
            source.index,
            std::vector<int>(source.componentNames.begin() + begin[i],
                             source.componentNames.begin() + begin[i + 1])));
  }
  return decomposition;
}

DependencySet dependenciesOf(const Source& source) {
  DependencySet dependencies;
  const DependencyTable& t = source.dependencies;
  for (std::size_t d = 0; d + 1 < t.leftBegin.size(); ++d) {
    dependencies.insert(
        dependencies.end(),
        {namesOf(source.index,
                 std::vector<int>(t.lefts.begin() + t.leftBegin[d],
                                  t.lefts.begin() + t.leftBegin[d + 1])),
         namesOf(source.index,
                 std::vector<int>(t.rights.begin() + t.rightBegin[d],
                                  t.rights.begin() + t.rightBegin[d + 1]))});
  }
  return dependencies;
}

}  // namespace fdkeeper
