#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "console/number.h"
#include "console/tests/transcript.h"
#include "models/solve2x2.h"

namespace {

using irt::testing::Fields;
using irt::testing::Lines;

// The whole layout: an empty line, the heading, one row per cycle, then three
// blocks of an empty line, a heading and a row, and nothing after the last
// row. Every row is made of touching "####.#####" fields.
TEST(Popcal, PrintsFiftyCyclesAndThreeBlocks) {
  auto t = irt::testing::Run(PROGRAM_POPCAL, nullptr);
  EXPECT_EQ(t.status, 0);
  auto lines = Lines(t.output);
  ASSERT_EQ(lines.size(), 2u + 50u + 9u) << t.output;
  EXPECT_EQ(t.output.substr(t.output.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "        MU       VAR     SIGMA");
  const std::regex three("( {0,3}-?[0-9]{1,4}\\.[0-9]{5}){3}");
  for (int row = 2; row < 52; ++row) {
    EXPECT_EQ(lines[row].size(), 30u) << row;
    EXPECT_TRUE(std::regex_match(lines[row], three)) << lines[row];
  }
  const std::vector<std::string> blocks = {
      "",
      "        MU       VAR     SIGMA   SHEPVAR SHEPSIGMA",
      "   1.47518   0.57155   0.75601   0.55072   0.74210",
      "",
      "     I(MU) I(MU,VAR)    I(VAR)",
      " 515.32501 -89.55314 117.40747",
      "",
      "    SE(MU)   SE(VAR)     COVAR",
      "   0.04730   0.09909   0.00171",
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(lines[52 + i], blocks[i]) << i;
}

// The first and the last cycle exactly, from a separate computation of the
// procedure in float stores and extended expressions; the corrected block
// repeats the last cycle's row before its two corrected values.
TEST(Popcal, FirstAndLastCycleRows) {
  auto lines = Lines(irt::testing::Run(PROGRAM_POPCAL, nullptr).output);
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[2], "   0.68319   0.82042   0.90577");
  EXPECT_EQ(lines[3], "   1.00623   0.73066   0.85479");
  EXPECT_EQ(lines[51], "   1.47518   0.57155   0.75601");
  EXPECT_EQ(lines[54].substr(0, 30), lines[51]);
}

// The values stated for the built-in data, to the digits given.
struct Stated {
  const char* name;
  int line;
  int field;
  double value;
  double tolerance;
};

void PrintTo(const Stated& s, std::ostream* os) { *os << s.name; }

class PopcalValue : public ::testing::TestWithParam<Stated> {};

TEST_P(PopcalValue, MatchesTheStatedValue) {
  static const auto lines = Lines(irt::testing::Run(PROGRAM_POPCAL, nullptr).output);
  const Stated& s = GetParam();
  ASSERT_LT(static_cast<std::size_t>(s.line), lines.size());
  auto fields = Fields(lines[s.line], 10);  // "####.#####" fields
  ASSERT_LT(static_cast<std::size_t>(s.field), fields.size());
  EXPECT_NEAR(fields[s.field], s.value, s.tolerance) << lines[s.line];
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInData, PopcalValue,
    ::testing::Values(Stated{"Cycle1Mu", 2, 0, .683, .0005},
                      Stated{"Cycle1Var", 2, 1, .820, .0005},
                      Stated{"Cycle1Sigma", 2, 2, .906, .0005},
                      Stated{"Cycle50Mu", 51, 0, 1.475, .0005},
                      Stated{"Cycle50Var", 51, 1, .5715, .00005},
                      Stated{"Cycle50Sigma", 51, 2, .7560, .00005},
                      Stated{"Shepvar", 54, 3, .5507, .00005},
                      Stated{"Shepsigma", 54, 4, .7421, .00005},
                      Stated{"IMu", 57, 0, 515.3, .05},
                      Stated{"IMuVar", 57, 1, -89.55, .005},
                      Stated{"IVar", 57, 2, 117.4, .05},
                      Stated{"SeMu", 60, 0, .0473, .00005},
                      Stated{"SeVar", 60, 1, .0991, .00005},
                      Stated{"Covar", 60, 2, .0017, .00005}),
    [](const auto& info) { return std::string(info.param.name); });                         // SE, COVAR

// The 2 x 2 solutions, by hand: (2 1 / 1 3) has determinant 5 and inverse
// (.6 -.2 / -.2 .4); (4 2 / 1 3) has determinant 10, inverse (.3 -.2 / -.1 .4)
// (the off-diagonal elements apart), and solves to (1, 2) for (8, 7).
struct System {
  const char* name;
  irt::Matrix2x2 m;
  float det;
  float inverse[4];
  float r1, r2, x1, x2;
};

void PrintTo(const System& s, std::ostream* os) { *os << s.name; }

class Solve2x2Case : public ::testing::TestWithParam<System> {};

TEST_P(Solve2x2Case, InverseAndCramersRule) {
  const System& c = GetParam();
  irt::Single det = irt::Determinant2x2(c.m);
  EXPECT_EQ(det.value(), c.det);
  irt::Matrix2x2 inv = irt::Inverse2x2(c.m, det);
  EXPECT_EQ(inv.a11.value(), c.inverse[0]);
  EXPECT_EQ(inv.a12.value(), c.inverse[1]);
  EXPECT_EQ(inv.a21.value(), c.inverse[2]);
  EXPECT_EQ(inv.a22.value(), c.inverse[3]);
  irt::Solution2x2 x = irt::Solve2x2(c.m, det, c.r1, c.r2);
  EXPECT_EQ(x.x1.value(), c.x1);
  EXPECT_EQ(x.x2.value(), c.x2);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, Solve2x2Case,
    ::testing::Values(
        System{"Symmetric", {2.f, 1.f, 1.f, 3.f}, 5, {.6f, -.2f, -.2f, .4f}, 3, 5, .8f, 1.4f},
        System{"Unsymmetric", {4.f, 2.f, 1.f, 3.f}, 10, {.3f, -.2f, -.1f, .4f}, 8, 7, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A singular matrix is the division's fault, reported at the caller's line.
TEST(Solve2x2, ZeroDeterminantIsDivisionByZeroAtTheCaller) {
  irt::Matrix2x2 m{1.f, 1.f, 1.f, 1.f};
  irt::Single det = irt::Determinant2x2(m);
  EXPECT_EQ(det.value(), 0.f);
  std::string caller;
  try {
    caller = irt::AddressOf(irt::Where::current()); irt::Inverse2x2(m, det);
    FAIL() << "no fault";
  } catch (const irt::ProgramFault& fault) {
    EXPECT_EQ(fault.message, "Division by zero");
    EXPECT_EQ(fault.address, caller);
  }
}

}  // namespace
