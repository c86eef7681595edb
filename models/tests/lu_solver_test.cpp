#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/lu_solver.h"

namespace irt {
namespace {

// A console channel writing into a string.
struct Channel {
  Channel() : out(PrintChannel::Kind::Console, [this](std::string_view b) { bytes.append(b); }) {}
  std::string bytes;
  PrintChannel out;
};

Table2<> Matrix(const std::vector<std::vector<float>>& rows) {
  const int n = static_cast<int>(rows.size());
  Table2<> a(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a(i, j) = rows[i - 1][j - 1];
  }
  return a;
}

// The decompositions worked by hand: the pivot row, the exchanges and the
// factors left in a.
struct Decomposition {
  const char* name;
  std::vector<std::vector<float>> matrix;
  std::vector<std::vector<float>> factors;
  std::vector<float> indx;
  float d;
};

void PrintTo(const Decomposition& c, std::ostream* os) { *os << c.name; }

class LuDecomposeCase : public ::testing::TestWithParam<Decomposition> {};

TEST_P(LuDecomposeCase, FactorsPermutationAndParity) {
  const Decomposition& c = GetParam();
  const int n = static_cast<int>(c.matrix.size());
  Table2<> a = Matrix(c.matrix);
  Table<> indx(n);
  Single d = 0;
  Channel con;
  EXPECT_EQ(LuDecompose(con.out, a, n, indx, d), LuStatus::Decomposed);
  EXPECT_EQ(con.bytes, "");  // a zero pivot is replaced silently
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(a(i, j).value(), c.factors[i - 1][j - 1]) << i << "," << j;
    }
    EXPECT_EQ(indx(i).value(), c.indx[i - 1]) << i;
  }
  EXPECT_EQ(d.value(), c.d);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, LuDecomposeCase,
    ::testing::Values(
        // Both scale factors 1; the candidates of column 1 tie and the later
        // row becomes the pivot row.
        Decomposition{"TieGoesToTheLaterRow", {{1, 0}, {1, .5f}}, {{1, .5f}, {1, -.5f}}, {2, 2}, -1},
        // The second pivot is 0 and becomes 1E-20.
        Decomposition{"ZeroPivotBecomesTiny", {{1, 1}, {1, 1}}, {{1, 1}, {1, 1e-20f}}, {2, 2}, -1},
        // Figures of merit 1 and 1/3: no exchange.
        Decomposition{"NoExchange", {{2, 1}, {1, 3}}, {{2, 1}, {.5f, 2.5f}}, {1, 2}, 1},
        // Scaled merits 1/4, 1 and 0 in column 1 (row 2 moves up), then 7/8
        // against 1/2 in column 2 (no further exchange).
        Decomposition{"ExchangeByScaledMerit",
                      {{1, 4, 0}, {2, 1, 1}, {0, 1, 2}},
                      {{2, 1, 1}, {.5f, 3.5f, -.5f}, {0, 1.f / 3.5f, 2 - (-.5f / 3.5f)}},
                      {2, 2, 3},
                      -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LuDecompose, RowOfZerosIsReportedAndLeavesEverythingAsItWas) {
  Table2<> a = Matrix({{0, 0}, {1, 2}});
  Table<> indx(2);
  indx(1) = 7;  // from an earlier decomposition
  indx(2) = 8;
  Single d = -1;
  Channel con;
  EXPECT_EQ(LuDecompose(con.out, a, 2, indx, d), LuStatus::Singular);
  EXPECT_EQ(con.bytes, "Singlular matrix.\r\n");
  EXPECT_EQ(a(1, 1).value(), 0.f);
  EXPECT_EQ(a(1, 2).value(), 0.f);
  EXPECT_EQ(a(2, 1).value(), 1.f);
  EXPECT_EQ(a(2, 2).value(), 2.f);
  EXPECT_EQ(indx(1).value(), 7.f);
  EXPECT_EQ(indx(2).value(), 8.f);
  EXPECT_EQ(d.value(), 1.f);
}

// Inverses by hand, through the working set, to within single-precision
// rounding: (2 1 / 1 3) has the inverse (.6 -.2 / -.2 .4); the 3 x 3 matrix
// above, whose unit columns meet their first nonzero element late in the
// permuted forward pass, has the inverse (1 / 15) (-1 8 -4 / 4 -2 1 / -2 1 7).
struct Inversion {
  const char* name;
  std::vector<std::vector<float>> matrix;
  std::vector<std::vector<double>> inverse;
};

void PrintTo(const Inversion& c, std::ostream* os) { *os << c.name; }

class LuInverseCase : public ::testing::TestWithParam<Inversion> {};

TEST_P(LuInverseCase, MatchesTheInverseByHand) {
  const Inversion& c = GetParam();
  const int n = static_cast<int>(c.matrix.size());
  const Table2<> matrix = Matrix(c.matrix);
  LuWorkingSet set(n, n, 10);
  Single d;
  Channel con;
  ASSERT_EQ(LuInverse(con.out, matrix, set, d), LuStatus::Decomposed);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_NEAR(set.inverse(i, j).value(), c.inverse[i - 1][j - 1], 3e-7) << i << "," << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, LuInverseCase,
    ::testing::Values(
        Inversion{"TwoByTwo", {{2, 1}, {1, 3}}, {{.6, -.2}, {-.2, .4}}},
        Inversion{"ThreeByThreeWithExchange",
                  {{1, 4, 0}, {2, 1, 1}, {0, 1, 2}},
                  {{-1 / 15., 8 / 15., -4 / 15.}, {4 / 15., -2 / 15., 1 / 15.},
                   {-2 / 15., 1 / 15., 7 / 15.}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The skip over the leading zeros of a unit column gives what a full forward
// substitution over the same factors gives, bit for bit.
TEST(LuBackSubstitute, UnitColumnEqualsFullForwardSubstitution) {
  Table2<> a = Matrix({{1, 4, 0}, {2, 1, 1}, {0, 1, 2}});
  Table<> indx(3);
  Single d;
  Channel con;
  ASSERT_EQ(LuDecompose(con.out, a, 3, indx, d), LuStatus::Decomposed);
  for (int column = 1; column <= 3; ++column) {
    Table<> b(10), full(10);
    b(column) = 1;
    full(column) = 1;
    LuBackSubstitute(a, 3, indx, b);
    for (int i = 1; i <= 3; ++i) {
      int p = Index(indx(i));
      Single sum = full(p);
      full(p) = full(i);
      for (int j = 1; j <= i - 1; ++j) sum = sum - a(i, j) * full(j);
      full(i) = sum;
    }
    for (int i = 3; i >= 1; --i) {
      Single sum = full(i);
      for (int j = i + 1; j <= 3; ++j) sum = sum - a(i, j) * full(j);
      full(i) = sum / a(i, i);
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(b(i).value(), full(i).value()) << column << "," << i;
  }
}

TEST(LuInverse, RowOfZerosSolvesNothing) {
  const Table2<> matrix = Matrix({{1, 2}, {0, 0}});
  LuWorkingSet set(2, 3, 10);
  set.inverse(1, 1) = 5;
  Single d;
  Channel con;
  EXPECT_EQ(LuInverse(con.out, matrix, set, d), LuStatus::Singular);
  EXPECT_EQ(con.bytes, "Singlular matrix.\r\n");
  EXPECT_EQ(set.inverse(1, 1).value(), 5.f);
  EXPECT_EQ(set.b(1).value(), 0.f);
}

}  // namespace
}  // namespace irt
