// Writes a source file of one of fifteen kinds and size N, the same bytes
// for the same seed everywhere:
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
//          attributes;
//   stair  one wide component b1 ... bN, the links a,b_i -> b_(i+1) each in a
//          component {a, b_i, b_(i+1)}, and a,b_j -> bN for every j < N: each
//          reach walks the wide component one name at a time, and the
//          name a lies in every small component and on every left side;
//   stair1 the same walk with the dependencies a,b1 -> b_j, all from b1;
//   memo   N dependencies (a multiple of 3) over a component w0 ... w5999 and
//          N / 3 components {x_i, w_p, w_q}, each with a pair (p, q) of its
//          own: x_i -> w_p,w_q and w_p,w_q -> w_r lie inside a component,
//          and x_i -> w_r reaches w_r through a new pair inside the wide one;
//   fan    components {x_i, r1}, i < N, and {r1, r2}; x_i -> r1, x_i -> z and
//          the chain r1 -> c0 -> ... -> c(N-1) outside every component: every
//          reach of an x_i meets the same long closure of r1;
//   ladder one wide component w1 ... wN, components {a, w_i, w_(i+1)}, the
//          detours a,w_i -> v_i and v_i -> w_(i+1) through names v_i in no
//          component, and eight a,w_j -> wN,zz: each reach climbs the ladder
//          one rung per visit of the wide component;
//   ladderr the ladder with rung i's names numbered N + 1 - i, as many digits
//          each as N (up to 5,333 rungs keep the wide line within 31999
//          bytes), so that the dependencies' order meets each rung before
//          the rungs above it;
//   ladderv, ladderrv  the ladder, or the one numbered from the top, with
//          one more component holding every v_i, in set order: it holds
//          each detour's name while no reach lets any in;
//   dense  N dependencies over 1,000 names (left side 1-2 names, right side
//          1-2) and the one-name decomposition c0: every dependency is lost;
//   cycle  the cycle c0 -> ... -> c63 -> c0 outside every component,
//          components {x_i, c(i mod 64)}, i < N, and x_i -> c((i+1) mod 64);
//   copies N disjoint copies of one drawn shape: 20 names in 13 components of
//          four, the cycle n0 -> ... -> n19 -> n0 and 30 dependencies of two
//          names on the left;
//   page   the page test's own source (generatedSource in web/test/native.js)
//          with N dependencies: 40 components of 60 of 2,000 names, some with
//          ISO 8859-2 letters, and N dependencies of two names on the left;
//   stairu stair with eight names per step that no dependency uses, held by
//          the step's small component.
// The random components of every kind cover its attributes, as those of a
// decomposition do: an attribute that no component drew joins one at random.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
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

// The walk of stair and stair1: the links a,b_i -> b_(i+1), then the long
// dependencies, a,b_j -> bN or a,b1 -> b_(j + 1).
void writeStair(int n, bool oneStart) {
  const auto b = [](int i) { return "b" + std::to_string(i); };
  std::string wide;
  for (int i = 1; i <= n; ++i) wide += (i > 1 ? "," : "") + b(i);
  std::printf("%s\n", wide.c_str());
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s,%s\n", b(i).c_str(), b(i + 1).c_str());
  }
  std::printf("\n");
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s->%s\n", b(i).c_str(), b(i + 1).c_str());
  }
  for (int j = 1; j < n; ++j) {
    if (oneStart) {
      std::printf("a,b1->%s\n", b(j + 1).c_str());
    } else {
      std::printf("a,%s->%s\n", b(j).c_str(), b(n).c_str());
    }
  }
}

void writeFan(int n) {
  for (int i = 0; i < n; ++i) std::printf("x%d,r1\n", i);
  std::printf("r1,r2\n\n");
  for (int i = 0; i < n; ++i) std::printf("x%d->r1\nx%d->z\n", i, i);
  std::printf("r1->c0\n");
  for (int i = 0; i + 1 < n; ++i) std::printf("c%d->c%d\n", i, i + 1);
}

// Rung i's names are w_i and v_i; reversed, they carry the number n + 1 - i
// with as many digits as n, so that their order runs against the ladder's.
void writeLadder(int n, bool reversed, bool detours) {
  const std::size_t digits = std::to_string(n).size();
  const auto name = [&](char kind, int i) {
    if (!reversed) return kind + std::to_string(i);
    const std::string number = std::to_string(n + 1 - i);
    return kind + std::string(digits - number.size(), '0') + number;
  };
  const auto w = [&](int i) { return name('w', i); };
  const auto v = [&](int i) { return name('v', i); };
  std::string wide;
  for (int i = 1; i <= n; ++i) wide += (i > 1 ? "," : "") + w(i);
  std::printf("%s\n", wide.c_str());
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s,%s\n", w(i).c_str(), w(i + 1).c_str());
  }
  if (detours) {
    std::vector<std::string> names;
    for (int i = 1; i < n; ++i) names.push_back(v(i));
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string& name : names) {
      line += (line.empty() ? "" : ",") + name;
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf("\n");
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s->%s\n%s->%s\n", w(i).c_str(), v(i).c_str(), v(i).c_str(),
                w(i + 1).c_str());
  }
  for (int j = 1; j < n; j += std::max(1, n / 8)) {
    std::printf("a,%s->%s,zz\n", w(j).c_str(), w(n).c_str());
  }
}

void writeCycle(int n) {
  constexpr int kLength = 64;
  for (int i = 0; i < n; ++i) std::printf("x%d,c%d\n", i, i % kLength);
  std::printf("\n");
  for (int i = 0; i < kLength; ++i) {
    std::printf("c%d->c%d\n", i, (i + 1) % kLength);
  }
  for (int i = 0; i < n; ++i) {
    std::printf("x%d->c%d\n", i, (i + 1) % kLength);
  }
}

void writeCopies(Draw& draw, int n) {
  constexpr int kNames = 20;
  const std::vector<int> all = range(kNames);
  std::vector<std::vector<int>> parts;
  for (int c = 0; c < 13; ++c) parts.push_back(draw.pick(all, 4));
  std::vector<std::pair<std::vector<int>, int>> rules;
  for (int d = 0; d < 30; ++d) {
    const std::vector<int> names = draw.pick(all, 3);
    rules.push_back({{names[0], names[1]}, names[2]});
  }
  const auto named = [](int copy, int a) {
    return "k" + std::to_string(copy) + "n" + std::to_string(a);
  };
  for (int k = 0; k < n; ++k) {
    for (const auto& part : parts) {
      std::string line;
      for (int a : part) line += (line.empty() ? "" : ",") + named(k, a);
      std::printf("%s\n", line.c_str());
    }
  }
  std::printf("\n");
  for (int k = 0; k < n; ++k) {
    for (int a = 0; a < kNames; ++a) {
      std::printf("%s->%s\n", named(k, a).c_str(),
                  named(k, (a + 1) % kNames).c_str());
    }
    for (const auto& [left, right] : rules) {
      std::printf("%s,%s->%s\n", named(k, left[0]).c_str(),
                  named(k, left[1]).c_str(), named(k, right).c_str());
    }
  }
}

// The page test's generator, step for step: its arithmetic is in doubles,
// whose rounding of seed * 1103515245 the numbers depend on.
void writePage(int n) {
  double seed = 12345;
  const auto next = [&](int limit) {
    seed = std::fmod(seed * 1103515245.0 + 12345.0, 2147483648.0);
    return static_cast<int>(std::fmod(seed, limit));
  };
  const auto name = [](int i) {
    return (i % 7 == 0 ? "\xE1rt\xE9k" : "a") + std::to_string(i);
  };
  for (int c = 0; c < 40; ++c) {
    std::string line;
    for (int k = 0; k < 60; ++k) line += (k ? "," : "") + name(next(2000));
    std::printf("%s\n", line.c_str());
  }
  std::printf("\n");
  for (int d = 0; d < n; ++d) {
    const std::string a = name(next(2000));
    const std::string b = name(next(2000));
    const std::string c = name(next(2000));
    std::printf("%s, %s -> %s\n", a.c_str(), b.c_str(), c.c_str());
  }
}

void writeStairUnused(int n) {
  const auto b = [](int i) { return "b" + std::to_string(i); };
  std::string wide;
  for (int i = 1; i <= n; ++i) wide += (i > 1 ? "," : "") + b(i);
  std::printf("%s\n", wide.c_str());
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s,%s", b(i).c_str(), b(i + 1).c_str());
    for (int u = 0; u < 8; ++u) std::printf(",u%d", 8 * i + u);
    std::printf("\n");
  }
  std::printf("\n");
  for (int i = 1; i < n; ++i) {
    std::printf("a,%s->%s\n", b(i).c_str(), b(i + 1).c_str());
  }
  for (int j = 1; j < n; ++j) {
    std::printf("a,%s->%s\n", b(j).c_str(), b(n).c_str());
  }
}

void writeMemo(Draw& draw, int n) {
  constexpr int kWidth = 6000;
  // Three base-36 digits keep the wide line within the 31999 bytes of a line.
  const auto w = [](int i) {
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    return std::string{'w', digits[i / 1296], digits[i / 36 % 36],
                       digits[i % 36]};
  };
  std::string wide;
  for (int i = 0; i < kWidth; ++i) wide += (i > 0 ? "," : "") + w(i);
  std::printf("%s\n", wide.c_str());
  // Pair i is (p, p + 1 + i / kWidth): distinct while i < kWidth * (kWidth -
  // 1).
  const int triples = n / 3;
  const auto pair = [&](int i) {
    const int p = i % kWidth;
    return std::make_pair(p, (p + 1 + i / kWidth) % kWidth);
  };
  for (int i = 0; i < triples; ++i) {
    const auto [p, q] = pair(i);
    std::printf("x%d,%s,%s\n", i, w(p).c_str(), w(q).c_str());
  }
  std::printf("\n");
  for (int i = 0; i < triples; ++i) {
    const auto [p, q] = pair(i);
    const std::string r = w(draw.below(kWidth));
    std::printf("x%d->%s,%s\n", i, w(p).c_str(), w(q).c_str());
    std::printf("%s,%s->%s\n", w(p).c_str(), w(q).c_str(), r.c_str());
    std::printf("x%d->%s\n", i, r.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(
        stderr,
        "Usage: generate local|chain|wide|mined|stair|stair1|memo|fan|ladder|"
        "ladderr|ladderv|ladderrv|dense|cycle|copies|page|stairu N SEED\n");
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
  } else if (kind == "stair" || kind == "stair1") {
    writeStair(n, kind == "stair1");
  } else if (kind == "memo") {
    writeMemo(draw, n);
  } else if (kind == "fan") {
    writeFan(n);
  } else if (kind == "ladder" || kind == "ladderr" || kind == "ladderv" ||
             kind == "ladderrv") {
    writeLadder(n, kind == "ladderr" || kind == "ladderrv",
                kind == "ladderv" || kind == "ladderrv");
  } else if (kind == "dense") {
    std::printf("c0\n\n");
    const std::vector<int> all = range(1000);
    for (int i = 0; i < n; ++i) {
      const int left = draw.between(1, 2);
      const int right = draw.between(1, 2);
      std::printf("%s\n", dependency(draw, all, left, right).c_str());
    }
  } else if (kind == "cycle") {
    writeCycle(n);
  } else if (kind == "copies") {
    writeCopies(draw, n);
  } else if (kind == "page") {
    writePage(n);
  } else if (kind == "stairu") {
    writeStairUnused(n);
  } else {
    std::fprintf(stderr, "Unknown kind: %s\n", kind.c_str());
    return 2;
  }
  return 0;
}
