// estep_bench: the cost of checked arithmetic. One E-step loop of marginal
// calibration (margcal's 32 response patterns, 10 nodes and 5 items) is
// written twice: through Single, Ext and Table, and in plain float and long
// double with the same range and subscript tests written inline. Both run
// the same passes; the program checks that they leave the same bits in every
// table, and prints the time of each and the ratio of checked to plain.
//
// Usage: estep_bench [passes [rounds]]  (defaults 500 and 31: each time is
// that of the best round of so many passes)
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "console/number.h"
#include "console/table.h"

namespace {

constexpr int kPatterns = 32, kNodes = 10, kItems = 5;

const float kNode[kNodes + 1] = {0,      -4.00f, -3.111f, -2.222f, -1.333f, -.4444f,
                                 .4444f, 1.333f, 2.2222f, 3.111f,  4.000f};
const float kWeight[kNodes + 1] = {0,       .000119f, .002805f, .03002f,  .1458f, .3213f,
                                   .3213f,  .1458f,   .03002f,  .002805f, .000119f};
const float kFrequency[kPatterns + 1] = {0,  3,  6,  2,  11, 1,  1,  3,  4,  1,  8,
                                         0,  16, 0,  3,  2,  15, 10, 29, 14, 81, 3,
                                         28, 15, 80, 16, 56, 21, 173, 11, 61, 28, 298};

// The answer of pattern L to item I: the base-2 digits of L - 1, item 1 first.
int Answer(int l, int i) { return ((l - 1) >> (kItems - i)) & 1; }

// The item parameters of one pass, the same for both loops: they move a
// little from pass to pass so that no pass repeats the one before.
float Intercept(int pass, int i) { return static_cast<float>((i - 3) * 0.25 + (pass % 13) * 0.01); }
float Slope(int pass, int i) { return static_cast<float>(0.7 + 0.1 * i - (pass % 7) * 0.02); }

// ---- The loop through the checked types. ----

using irt::Ext;
using irt::Single;
using irt::Table;
using irt::Table2;

struct CheckedTables {
  Table2<> u{kPatterns, kItems}, lx{kPatterns, kNodes}, r{kItems, kNodes}, n{kItems, kNodes};
  Table<> f{kPatterns}, x{kNodes}, ax{kNodes}, pl{kPatterns}, a{kItems}, c{kItems}, pq{kItems};
};

[[gnu::noinline]] void CheckedExpectationStep(CheckedTables& t) {
  for (int l = 1; l <= kPatterns; ++l) {
    t.pl(l) = 0;
    for (int k = 1; k <= kNodes; ++k) t.lx(l, k) = 1;
  }
  for (int l = 1; l <= kPatterns; ++l) {
    for (int k = 1; k <= kNodes; ++k) {
      for (int i = 1; i <= kItems; ++i) {
        Single earg = -(t.a(i) + t.c(i) * t.x(k));
        Single ex = Exp(earg);
        Single p = 1 / (1 + ex);
        Single q = 1 - p;
        t.pq(i) = p;
        if (t.u(l, i) == 0) t.pq(i) = q;
        t.lx(l, k) = t.lx(l, k) * t.pq(i);
      }
    }
    for (int k = 1; k <= kNodes; ++k) t.pl(l) = t.pl(l) + t.lx(l, k) * t.ax(k);
  }
  for (int i = 1; i <= kItems; ++i) {
    for (int k = 1; k <= kNodes; ++k) {
      t.r(i, k) = 0;
      t.n(i, k) = 0;
      for (int l = 1; l <= kPatterns; ++l) {
        Single tl = t.f(l) * t.lx(l, k) * t.ax(k) / t.pl(l);
        Single ut = t.u(l, i) * tl;
        t.r(i, k) = t.r(i, k) + ut;
        t.n(i, k) = t.n(i, k) + tl;
      }
    }
  }
}

// ---- The same loop in plain float and long double. ----

struct PlainFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn, gnu::cold, gnu::noinline]] void Fail(const char* message) { throw PlainFault(message); }

constexpr float kInf = std::numeric_limits<float>::infinity();

// Tables with their subscript tests, as plain as they can be.
struct PlainTable {
  explicit PlainTable(int bound) : n(bound + 1), cells(n) {}
  float& operator()(int i) {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n)) [[unlikely]] Fail("Unprintable error");
    return cells[i];
  }
  int n;
  std::vector<float> cells;
};

struct PlainTable2 {
  PlainTable2(int bound1, int bound2) : n1(bound1 + 1), n2(bound2 + 1), cells(n1 * n2) {}
  float& operator()(int i, int j) {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n1) ||
        static_cast<unsigned>(j) >= static_cast<unsigned>(n2)) [[unlikely]] {
      Fail("Unprintable error");
    }
    return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(n2) + j];
  }
  int n1, n2;
  std::vector<float> cells;
};

struct PlainTables {
  PlainTable2 u{kPatterns, kItems}, lx{kPatterns, kNodes}, r{kItems, kNodes}, n{kItems, kNodes};
  PlainTable f{kPatterns}, x{kNodes}, ax{kNodes}, pl{kPatterns}, a{kItems}, c{kItems}, pq{kItems};
};

[[gnu::noinline]] void PlainExpectationStep(PlainTables& t) {
  for (int l = 1; l <= kPatterns; ++l) {
    t.pl(l) = 0;
    for (int k = 1; k <= kNodes; ++k) t.lx(l, k) = 1;
  }
  for (int l = 1; l <= kPatterns; ++l) {
    for (int k = 1; k <= kNodes; ++k) {
      for (int i = 1; i <= kItems; ++i) {
        long double e = static_cast<long double>(t.c(i)) * t.x(k);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        e = t.a(i) + e;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float earg = static_cast<float>(-e);
        if (!(std::fabs(earg) < kInf)) [[unlikely]] Fail("Overflow");

        e = std::exp(static_cast<long double>(earg));
        if (!(std::fabs(e) <= DBL_MAX)) [[unlikely]] Fail("Overflow");
        float ex = static_cast<float>(e);
        if (!(std::fabs(ex) < kInf)) [[unlikely]] Fail("Overflow");

        e = 1 + static_cast<long double>(ex);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        if (e == 0) [[unlikely]] Fail("Division by zero");
        e = 1 / e;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float p = static_cast<float>(e);
        if (!(std::fabs(p) < kInf)) [[unlikely]] Fail("Overflow");

        e = 1 - static_cast<long double>(p);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float q = static_cast<float>(e);
        if (!(std::fabs(q) < kInf)) [[unlikely]] Fail("Overflow");

        t.pq(i) = p;
        if (t.u(l, i) == 0) t.pq(i) = q;
        e = static_cast<long double>(t.lx(l, k)) * t.pq(i);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float v = static_cast<float>(e);
        if (!(std::fabs(v) < kInf)) [[unlikely]] Fail("Overflow");
        t.lx(l, k) = v;
      }
    }
    for (int k = 1; k <= kNodes; ++k) {
      long double e = static_cast<long double>(t.lx(l, k)) * t.ax(k);
      if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
      e = t.pl(l) + e;
      if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
      float v = static_cast<float>(e);
      if (!(std::fabs(v) < kInf)) [[unlikely]] Fail("Overflow");
      t.pl(l) = v;
    }
  }
  for (int i = 1; i <= kItems; ++i) {
    for (int k = 1; k <= kNodes; ++k) {
      t.r(i, k) = 0;
      t.n(i, k) = 0;
      for (int l = 1; l <= kPatterns; ++l) {
        long double e = static_cast<long double>(t.f(l)) * t.lx(l, k);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        e = e * t.ax(k);
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        long double d = t.pl(l);
        if (d == 0) [[unlikely]] Fail(e == 0 ? "Overflow" : "Division by zero");
        e = e / d;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float tl = static_cast<float>(e);
        if (!(std::fabs(tl) < kInf)) [[unlikely]] Fail("Overflow");

        e = static_cast<long double>(t.u(l, i)) * tl;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float ut = static_cast<float>(e);
        if (!(std::fabs(ut) < kInf)) [[unlikely]] Fail("Overflow");

        e = static_cast<long double>(t.r(i, k)) + ut;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        float v = static_cast<float>(e);
        if (!(std::fabs(v) < kInf)) [[unlikely]] Fail("Overflow");
        t.r(i, k) = v;

        e = static_cast<long double>(t.n(i, k)) + tl;
        if (!(std::fabs(e) < kInf)) [[unlikely]] Fail("Overflow");
        v = static_cast<float>(e);
        if (!(std::fabs(v) < kInf)) [[unlikely]] Fail("Overflow");
        t.n(i, k) = v;
      }
    }
  }
}

// ---- Driver. ----

template <class Tables>
void Load(Tables& t, auto set) {
  for (int l = 1; l <= kPatterns; ++l) {
    set(t.f(l), kFrequency[l]);
    for (int i = 1; i <= kItems; ++i) set(t.u(l, i), static_cast<float>(Answer(l, i)));
  }
  for (int k = 1; k <= kNodes; ++k) {
    set(t.x(k), kNode[k]);
    set(t.ax(k), kWeight[k]);
  }
}

template <class Tables, class Step>
double Run(Tables& t, Step step, int passes, auto set) {
  auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (int i = 1; i <= kItems; ++i) {
      set(t.a(i), Intercept(pass, i));
      set(t.c(i), Slope(pass, i));
    }
    step(t);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bits of every cell the E-step fills, in the same order for both.
template <class Tables>
std::vector<float> Filled(Tables& t, auto get) {
  std::vector<float> bits;
  for (int l = 1; l <= kPatterns; ++l) {
    bits.push_back(get(t.pl(l)));
    for (int k = 1; k <= kNodes; ++k) bits.push_back(get(t.lx(l, k)));
  }
  for (int i = 1; i <= kItems; ++i) {
    for (int k = 1; k <= kNodes; ++k) {
      bits.push_back(get(t.r(i, k)));
      bits.push_back(get(t.n(i, k)));
    }
  }
  return bits;
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 500;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 31;
  if (passes < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: estep_bench [passes [rounds]]\n");
    return 2;
  }
  auto set_checked = [](Single& cell, float v) { cell = v; };
  auto set_plain = [](float& cell, float v) { cell = v; };
  CheckedTables checked;
  PlainTables plain;
  Load(checked, set_checked);
  Load(plain, set_plain);

  // Many short rounds, the two loops taking turns at going first: the best
  // round of each is the one least disturbed by whatever else the machine runs.
  double best_checked = 1e300, best_plain = 1e300;
  for (int round = 0; round < rounds; ++round) {
    double tc, tp;
    if (round % 2 == 0) {
      tc = Run(checked, CheckedExpectationStep, passes, set_checked);
      tp = Run(plain, PlainExpectationStep, passes, set_plain);
    } else {
      tp = Run(plain, PlainExpectationStep, passes, set_plain);
      tc = Run(checked, CheckedExpectationStep, passes, set_checked);
    }
    if (tc < best_checked) best_checked = tc;
    if (tp < best_plain) best_plain = tp;
  }

  std::vector<float> a = Filled(checked, [](Single& s) { return s.value(); });
  std::vector<float> b = Filled(plain, [](float& v) { return v; });
  const bool same = a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 4) == 0;

  std::printf("E-step loop, best of %d rounds of %d passes: checked %.1f us, plain %.1f us a pass\n",
              rounds, passes, best_checked / passes * 1e6, best_plain / passes * 1e6);
  std::printf("same bits: %s\n", same ? "yes" : "NO");
  std::printf("checked/plain ratio: %.3f\n", best_checked / best_plain);
  return same ? 0 : 1;
}
