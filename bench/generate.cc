// Writes a source file of one of four kinds and size N, the same bytes for the
// same seed everywhere:
//   local  N dependencies over 60 attributes, each inside one of 12 random
//          components of 8-16 attributes (left side 1-3 names, right side
//          1-2): preserving;
//   chain  the links a_i -> a_(i+1), i < N, one component {a_i, a_(i+1)} per
//          link, names ordered against the chain so that a pass over the
//          dependencies in their order moves one link: preserving;
//   wide   N dependencies over 400 attributes, left side 1-6 names, right
//          side 1-3, and 40 random components of 10-40 attributes;
//   mined  N dependencies over 60 attributes, left side 1-4 names, right side
//          one name, as mined from tables, and 12 random components of 8-16
//          attributes.
// The random components of every kind cover its attributes, as those of a
// decomposition do: an attribute that no component drew joins one at random.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Draw {
  std::mt19937 rng;
  // The modulo keeps the numbers identical across standard libraries, which
  // the distributions do not promise.
  int below(int n) {
    return static_cast<int>(rng() % static_cast<unsigned>(n));
  }
  int between(int low, int high) { return low + below(high - low + 1); }
  // Returns count distinct numbers below n, drawn from pool (all below n).
  std::vector<int> pick(const std::vector<int>& pool, int count) {
    std::vector<int> from = pool;
    std::vector<int> chosen;
    for (int i = 0; i < count && !from.empty(); ++i) {
      const int at = below(static_cast<int>(from.size()));
      chosen.push_back(from[at]);
      from[at] = from.back();
      from.pop_back();
    }
    return chosen;
  }
};

std::string name(int attribute) { return "c" + std::to_string(attribute); }

std::string list(const std::vector<int>& attributes) {
  std::string text;
  for (int a : attributes) {
    if (!text.empty()) text += ',';
    text += name(a);
  }
  return text;
}

std::vector<int> range(int n) {
  std::vector<int> all(n);
  for (int i = 0; i < n; ++i) all[i] = i;
  return all;
}

std::vector<std::vector<int>> components(Draw& draw, int attributes, int count,
                                         int low, int high) {
  std::vector<std::vector<int>> result;
  std::vector<bool> covered(attributes, false);
  for (int i = 0; i < count; ++i) {
    result.push_back(draw.pick(range(attributes), draw.between(low, high)));
    for (int a : result.back()) covered[a] = true;
  }
  for (int a = 0; a < attributes; ++a) {
    if (!covered[a]) result[draw.below(count)].push_back(a);
  }
  return result;
}

// Left side of left names, right side of right names not on the left.
std::string dependency(Draw& draw, const std::vector<int>& pool, int left,
                       int right) {
  std::vector<int> names = draw.pick(pool, left + right);
  const std::vector<int> lhs(names.begin(), names.begin() + left);
  const std::vector<int> rhs(names.begin() + left, names.end());
  return list(lhs) + "->" + list(rhs);
}

void writeRandom(Draw& draw, int n, int attributes, int count, int low,
                 int high, int leftMax, int rightMax) {
  for (const auto& component : components(draw, attributes, count, low, high)) {
    std::printf("%s\n", list(component).c_str());
  }
  std::printf("\n");
  const std::vector<int> all = range(attributes);
  for (int i = 0; i < n; ++i) {
    const int left = draw.between(1, leftMax);
    const int right = draw.between(1, rightMax);
    std::printf("%s\n", dependency(draw, all, left, right).c_str());
  }
}

void writeLocal(Draw& draw, int n) {
  const auto parts = components(draw, 60, 12, 8, 16);
  for (const auto& component : parts) {
    std::printf("%s\n", list(component).c_str());
  }
  std::printf("\n");
  for (int i = 0; i < n; ++i) {
    const auto& component = parts[draw.below(static_cast<int>(parts.size()))];
    const int left = draw.between(1, 3);
    const int right = draw.between(1, 2);
    std::printf("%s\n", dependency(draw, component, left, right).c_str());
  }
}

// a_i is named with N - i padded to one width, so a_(i+1) sorts before a_i.
void writeChain(int n) {
  const int width = static_cast<int>(std::to_string(n).size());
  const auto link = [&](int i) {
    std::string digits = std::to_string(n - i);
    return "a" + std::string(width - digits.size(), '0') + digits;
  };
  for (int i = 0; i < n; ++i) {
    std::printf("%s,%s\n", link(i).c_str(), link(i + 1).c_str());
  }
  std::printf("\n");
  for (int i = 0; i < n; ++i) {
    std::printf("%s->%s\n", link(i).c_str(), link(i + 1).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: generate local|chain|wide|mined N SEED\n");
    return 2;
  }
  const std::string kind = argv[1];
  const int n = std::atoi(argv[2]);
  Draw draw{std::mt19937(static_cast<unsigned>(std::atol(argv[3])))};
  if (kind == "local") {
    writeLocal(draw, n);
  } else if (kind == "chain") {
    writeChain(n);
  } else if (kind == "wide") {
    writeRandom(draw, n, 400, 40, 10, 40, 6, 3);
  } else if (kind == "mined") {
    writeRandom(draw, n, 60, 12, 8, 16, 4, 1);
  } else {
    std::fprintf(stderr, "Unknown kind: %s\n", kind.c_str());
    return 2;
  }
  return 0;
}
