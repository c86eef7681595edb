#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "models/sweep_inverse.h"

namespace irt {
namespace {

using Rows = std::vector<std::vector<float>>;

const std::string kSingular = "THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE\r\n";

struct Inversion {
  bool success = false;
  Rows after;
  std::string output;
};

Inversion Invert(const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  Inversion result;
  testing::ScriptedTerminal terminal({});
  RunProgram("gradecal", terminal, [&](Console& con) {
    Table2<> m(n, n);
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) m(r, c) = rows[r - 1][c - 1];
    }
    result.success = SweepInverse(con, m, n);
    result.after.assign(n, std::vector<float>(n));
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) result.after[r - 1][c - 1] = m(r, c).value();
    }
  });
  result.output = terminal.output;
  return result;
}

// Matrices whose inverse is known: the product with the result is the
// identity up to single-precision rounding, and nothing is printed.
TEST(SweepInverse, InvertsSymmetricPositiveDefiniteMatrices) {
  const Rows cases[] = {
      {{4}},
      {{3}},
      {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 5, 0}, {0, 0, 0, .5f}},
      {{4, 1, .5f}, {1, 3, .25f}, {.5f, .25f, 2}},
      {{10, 2, 1, 3}, {2, 8, .5f, 1}, {1, .5f, 6, 2}, {3, 1, 2, 9}},
  };
  for (const Rows& a : cases) {
    Inversion inv = Invert(a);
    const std::size_t n = a.size();
    EXPECT_TRUE(inv.success);
    EXPECT_EQ(inv.output, "");
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < n; ++c) {
        double sum = 0;
        for (std::size_t k = 0; k < n; ++k) sum += double(a[r][k]) * inv.after[k][c];
        EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 2e-6) << n << " " << r << "," << c;
      }
    }
    // a diagonal gives the reciprocals on the diagonal
    if (n == 4 && a[0][1] == 0) {
      for (std::size_t k = 0; k < n; ++k) EXPECT_FLOAT_EQ(inv.after[k][k], 1 / a[k][k]);
    }
  }
  EXPECT_EQ(Invert({{4}}).after[0][0], .25f);
}

// A pivot that is not above the single-precision 1E-6 stops the inversion
// at its pass: the message once, failure, and the matrix as the completed
// passes left it.
TEST(SweepInverse, FailedPivotTest) {
  const float least = 1E-6f;
  struct Case {
    Rows before;
    bool success;
    Rows after;
  };
  const Case cases[] = {
      {{{1, 1}, {1, 1}}, false, {{0, -1}, {-1, -1}}},  // fails at the second pass
      {{{0, 1}, {1, 2}}, false, {{0, 1}, {1, 2}}},
      {{{least, 0}, {0, 1}}, false, {{least, 0}, {0, 1}}},
      {{{-2}}, false, {{-2}}},
      {{{std::nextafter(least, 1.f)}}, true, {{}}},
  };
  for (const Case& c : cases) {
    Inversion inv = Invert(c.before);
    EXPECT_EQ(inv.success, c.success) << c.before[0][0];
    if (c.success) {
      EXPECT_EQ(inv.output, "");
    } else {
      EXPECT_EQ(inv.output, kSingular);
      EXPECT_EQ(inv.after, c.after);
    }
  }
}

}  // namespace
}  // namespace irt
