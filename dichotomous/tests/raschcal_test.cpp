/*
 * Runs the two programs behind PROGRAM_RASCHCAL and PROGRAM_RASCHEM with scripted answers and
 * compares the lines they print with expected transcripts. RunLines supplies a whole run as lines,
 * CycleLines cuts out one cycle, and the tests then read that cut by fixed offsets, so a change of
 * print layout moves many indices at once. One test leaves the console out: it calls
 * ScoreGroupExpectationStep directly and compares its counts with a brute-force sum. The tests
 * share no state; each starts its own runs or builds its own tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/tests/transcript.h"
#include "models/ability_grid.h"
#include "models/score_group_em.h"

namespace {

using irt::testing::Count;
using irt::testing::Fields;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using Text = std::vector<std::string>;

// The lines of cycle n after its banner, up to the empty line that opens the
// next cycle (or to the end).
Text CycleLines(const Text& lines, int n) {
  // The whole line must match, closing blank included, so cycle 1 is not mistaken for cycle 15. A
  // cycle that was not run gives an empty result, which callers must rule out by size before
  // indexing.
  auto begin = std::find(lines.begin(), lines.end(), "CYCLE=  " + std::to_string(n) + " ");
  if (begin == lines.end()) return {};
  // Stepping past the banner first keeps the next search from stopping at cycle n's own banner.
  ++begin;
  auto end = std::find_if(begin, lines.end(), [](const std::string& l) { return StartsWith(l, "CYCLE= "); });
  // Drops the empty line printed before the next banner. The last cycle has no banner after it, so
  // nothing is dropped there.
  if (end != lines.end()) --end;
  return Text(begin, end);
}

// Both programs must print the same opening. Since the expected text runs through the first
// cycle's banner, it also pins that nothing comes between the start values and cycle 1.
TEST(ScoreGroupEm, StartsFromTheLogOddsOfEachItem) {
  for (const char* program : {PROGRAM_RASCHCAL, PROGRAM_RASCHEM}) {
    auto lines = RunLines(program, "N\n1\n");
    const Text expected{"TRACE ALL? Y/N ? N",  "ENTER NUMBER OF EM CYCLES ? 1",
                        "",                    "INITIAL B(I)",
                        "",                    "         I      B(I)",
                        "   1.00000  -2.49798", "   2.00000  -0.89053",
                        "   3.00000  -0.21280", "   4.00000  -1.16920",
                        "   5.00000  -1.90096", "",
                        "CYCLE=  1 "};
    // Must stop the test when output is short, because the next line forms an iterator
    // expected.size() lines into it.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Text(lines.begin(), lines.begin() + expected.size()), expected) << program;
  }
}

// Only "Y" and "y" trace; the cycle question is asked again until its answer
// is above 0, and a limit that is not whole counts cycles while NC is at most it.
TEST(ScoreGroupEm, Dialogue) {
  struct Case {
    const char* answers;
    std::size_t cycle_questions;
    std::size_t cycles;
    bool traced;
  };
  // The first case rejects 0, -3 and an empty answer before 2 is taken, hence four questions. A
  // limit of 0.5 still gives one cycle, so the first cycle runs whatever the limit; with 2.5 a
  // second cycle follows, and 3 is already above the limit.
  const Case cases[] = {
      {"N\n0\n-3\n\n2\n", 4, 2, false},
      {"N\n0.5\n", 1, 1, false},
      {"N\n2.5\n", 1, 2, false},
      {"Y\n1\n", 1, 1, true},
      {"y\n1\n", 1, 1, true},
      {"YES\n1\n", 1, 1, false},
      {"\n1\n", 1, 1, false},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_RASCHCAL, c.answers);
    EXPECT_EQ(Count(lines, "ENTER NUMBER OF EM CYCLES ? "), c.cycle_questions) << c.answers;
    EXPECT_EQ(Count(lines, "CYCLE= "), c.cycles) << c.answers;
    EXPECT_EQ(Count(lines, "ITERATION= ") > 0, c.traced) << c.answers;
  }
}

// The cycles end at the limit, or after the cycle whose largest change is
// below .001, whose report row shows the limit; with the trace off every
// cycle is its estimates and its report. Limits of 2^24 and more, which a
// single-precision count cannot step past, end at convergence too.
TEST(ScoreGroupEm, EndsAtConvergenceOrAtTheLimit) {
  struct Case {
    const char* program;
    const char* answers;
    int cycles;
    bool converged;  // in the last cycle
    const char* last_row;
  };
  // The limits sit around the converging cycle. For PROGRAM_RASCHCAL the change is .00136 in cycle
  // 14 and .00090 in cycle 15, so limit 14 ends without the convergence line, while limit 15 still
  // prints it although the limit is reached in the same cycle. With limit 20 the run also stops
  // after 15 cycles, yet the last row shows 20. A leading % marks a limit too wide for its print
  // field.
  const Case cases[] = {
      {PROGRAM_RASCHCAL, "N\n20\n", 15, true, "  20.00000   0.00090"},
      {PROGRAM_RASCHCAL, "N\n15\n", 15, true, "  15.00000   0.00090"},
      {PROGRAM_RASCHCAL, "N\n14\n", 14, false, "  14.00000   0.00136"},
      {PROGRAM_RASCHCAL, "N\n16777216\n", 15, true, "%16777216.00000   0.00090"},
      {PROGRAM_RASCHCAL, "N\n100000000\n", 15, true, "% 100.00000E+06   0.00090"},
      {PROGRAM_RASCHEM, "N\n100\n", 46, true, " 100.00000   0.00093"},
      {PROGRAM_RASCHEM, "N\n46\n", 46, true, "  46.00000   0.00093"},
      {PROGRAM_RASCHEM, "N\n45\n", 45, false, "  45.00000   0.00102"},
      {PROGRAM_RASCHEM, "N\n100000000\n", 46, true, "% 100.00000E+06   0.00093"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    auto lines = RunLines(c.program, c.answers);
    ASSERT_EQ(Count(lines, "CYCLE= "), static_cast<std::size_t>(c.cycles));
    EXPECT_EQ(Count(lines, "EM CYCLE CONVERGED"), c.converged ? 1u : 0u);
    for (int n = 1; n <= c.cycles; ++n) {
      auto cycle = CycleLines(lines, n);
      bool last = n == c.cycles;
      // Thirteen lines are an empty line, a heading, five items, an empty line, the slope heading
      // and value, then the three-line report. Convergence puts two more, an empty line and its
      // message, before the report.
      ASSERT_EQ(cycle.size(), last && c.converged ? 15u : 13u) << "cycle " << n;
      EXPECT_EQ(cycle[0], "");
      EXPECT_EQ(cycle[1], "         I      B(I)");
      EXPECT_EQ(cycle[7], "");
      EXPECT_EQ(cycle[8], "         A");
      if (last && c.converged) {
        EXPECT_EQ(cycle[10], "");
        EXPECT_EQ(cycle[11], "EM CYCLE CONVERGED AT NC=  " + std::to_string(c.cycles) + " ");
      }
      // Counted from the end, so one check serves both lengths: index 10 of 13 lines or 12 of 15.
      EXPECT_EQ(cycle[cycle.size() - 3], "");
      EXPECT_EQ(cycle[cycle.size() - 2], "        NC    DIFFNC");
    }
    // Being the very last line, the row also shows that nothing is printed after the final report.
    EXPECT_EQ(lines.back(), c.last_row);
  }
}

// Pins the estimates of the first and the converging cycle of each program. The first report rows
// can be checked by hand: item 1 moves from its start value -2.49798 to -2.99579, a change of
// .49781, the largest of that cycle.
TEST(ScoreGroupEm, EstimatesAfterACycle) {
  struct Case {
    const char* program;
    int cycle;
    Text estimates;
    const char* report_row;  // nullptr where the row shows the limit
  };
  const Case cases[] = {
      {PROGRAM_RASCHCAL, 1,
       {"   1.00000  -2.99579", "   2.00000  -1.05491", "   3.00000  -0.19687",
        "   4.00000  -1.40196", "   5.00000  -2.29211", "   0.91189"},
       "   1.00000   0.49781"},
      {PROGRAM_RASCHCAL, 15,
       {"   1.00000  -3.61347", "   2.00000  -1.32179", "   3.00000  -0.31748",
        "   4.00000  -1.72926", "   5.00000  -2.77881", "   0.75557"},
       nullptr},
      {PROGRAM_RASCHEM, 1,
       {"   1.00000  -2.78253", "   2.00000  -0.98059", "   3.00000  -0.17940",
        "   4.00000  -1.30405", "   5.00000  -2.13135", "   0.96812"},
       "   1.00000   0.28455"},
      {PROGRAM_RASCHEM, 46,
       {"   1.00000  -3.60567", "   2.00000  -1.31895", "   3.00000  -0.31668",
        "   4.00000  -1.72557", "   5.00000  -2.77288", "   0.75725"},
       nullptr},
  };
  for (const Case& c : cases) {
    auto cycle = CycleLines(RunLines(c.program, "N\n100\n"), c.cycle);
    ASSERT_GE(cycle.size(), 13u) << c.cycle;
    Text got(cycle.begin() + 2, cycle.begin() + 7);
    got.push_back(cycle[9]);
    EXPECT_EQ(got, c.estimates) << c.program << " cycle " << c.cycle;
    // A converging cycle is two lines longer, so its index 12 holds an empty line and not the
    // report row; those cases carry nullptr.
    if (c.report_row != nullptr) {
      EXPECT_EQ(cycle[12], c.report_row);
    }
  }
}

// A small set of score groups and parameters away from the start values. The
// expected counts are checked against a direct sum over all 32 answer
// patterns of each raw score, in double precision.
TEST(ScoreGroupExpectationStep, MatchesTheSumOverAnswerPatterns) {
  using namespace irt::rasch_em;
  const double n[kScores] = {2, 5, 8, 6, 4, 1};
  // Rows are raw scores 0 to 5, columns are items. Each row adds up to its score times its group
  // size, as real answers would: score 2 has 8 examinees and 4+3+2+5+2 = 16 right answers. Keep
  // this, and keep every entry at or below n[j], when changing the numbers.
  const double r[kScores][kItems] = {{0, 0, 0, 0, 0}, {1, 2, 0, 1, 1}, {4, 3, 2, 5, 2},
                                     {5, 4, 2, 3, 4}, {4, 3, 3, 3, 3}, {1, 1, 1, 1, 1}};
  const double b[kItems] = {-1, .5, 2, -.25, .75};
  const double a = 1.3;
  ScoreGroupTable groups;
  for (int j = 0; j < kScores; ++j) {
    groups.n(j) = irt::Single(static_cast<float>(n[j]));
    for (int i = 1; i <= kItems; ++i) groups.r(j, i) = irt::Single(static_cast<float>(r[j][i - 1]));
  }
  RaschItemSet items;
  items.a = irt::Single(static_cast<float>(a));
  for (int i = 1; i <= kItems; ++i) items.b(i) = irt::Single(static_cast<float>(b[i - 1]));
  irt::AbilityGrid grid(kPoints);
  // The points start at -4.5 and lie 1 apart, and each is exact in single precision. With unit
  // spacing the expected weight is simply the normal density at the point.
  for (int k = 1; k <= kPoints; ++k) grid.x(k) = irt::Single(static_cast<float>(k - 5.5));
  irt::StandardNormalWeights(grid);
  ExpectedCounts counts;
  ScoreGroupExpectationStep(groups, grid, items, counts);

  // like[k][j]: the probability of raw score j at point k; pj[j]: its
  // marginal probability over the weighted grid.
  double weight[kPoints + 1], like[kPoints + 1][kScores] = {}, pj[kScores] = {};
  for (int k = 1; k <= kPoints; ++k) {
    double x = k - 5.5;
    weight[k] = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
    EXPECT_NEAR(grid.ax(k).value(), weight[k], weight[k] * 1e-6) << k;
    // 32 is 2^5, one pattern for each way to answer five items, so it must change with kItems. Bit
    // i stands for the answer to item i + 1: pattern 5, binary 00101, has items 1 and 3 right and
    // adds its likelihood to score 2.
    for (int pattern = 0; pattern < 32; ++pattern) {
      double l = 1;
      int score = 0;
      for (int i = 0; i < kItems; ++i) {
        double p = 1 / (1 + std::exp(-a * (x - b[i])));
        bool right = (pattern >> i) & 1;
        l *= right ? p : 1 - p;
        score += right;
      }
      like[k][score] += l;
    }
    for (int j = 0; j < kScores; ++j) pj[j] += like[k][j] * weight[k];
  }
  for (int k = 1; k <= kPoints; ++k) {
    for (int i = 1; i <= kItems; ++i) {
      double cr = 0, wr = 0;
      for (int j = 0; j < kScores; ++j) {
        // The share of score group j placed at point k. Over all points the shares of a group add
        // up to 1, so the weights need not sum to 1 themselves. Summed over k, item 1 therefore
        // gets back its 15 right answers and 26 - 15 = 11 wrong ones.
        double post = like[k][j] * weight[k] / pj[j];
        cr += r[j][i - 1] * post;
        wr += (n[j] - r[j][i - 1]) * post;
      }
      // The fixed part of the tolerance serves cells close to 0, where a relative bound alone
      // would be too tight for single precision; the relative part grows with the larger counts.
      EXPECT_NEAR(counts.cr(k, i).value(), cr, 1e-5 + cr * 1e-5) << k << " " << i;
      EXPECT_NEAR(counts.wr(k, i).value(), wr, 1e-5 + wr * 1e-5) << k << " " << i;
    }
  }
}

// With the trace on every iteration prints its 40 lines, and the cycle report
// follows the last one directly.
TEST(JointNewtonLoop, TracesEveryIteration) {
  auto lines = RunLines(PROGRAM_RASCHCAL, "Y\n15\n");
  // Newton iterations per cycle (cycles 4 to 7 from a separate computation).
  const int iterations[16] = {0, 5, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE("cycle " + std::to_string(n));
    auto cycle = CycleLines(lines, n);
    // With the trace on, the estimates are printed inside each iteration, leaving only the report:
    // three lines, or five with the convergence message. Cycle 1 thus has 40 * 5 + 3 = 203 lines
    // and cycle 15 has 40 * 2 + 5 = 85.
    std::size_t report = n == 15 ? 5 : 3;
    ASSERT_EQ(cycle.size(), 40u * iterations[n] + report);
    for (int it = 0; it < iterations[n]; ++it) {
      const std::size_t at = 40u * it;
      EXPECT_EQ(cycle[at + 1], "ITERATION=  " + std::to_string(it + 1) + " ");
      EXPECT_EQ(cycle[at + 3], "           I        B(I)       DB(I)      DDB(I)");
      EXPECT_EQ(cycle[at + 10], "           A          DA         DDA");
      EXPECT_EQ(cycle[at + 13], "           I      DDC(I)");
      ASSERT_EQ(cycle[at + 20], "INVERSE HESSIAN");
      // The inverse of a symmetric matrix is symmetric.
      std::vector<std::vector<double>> inverse;
      for (int i = 0; i < 6; ++i) inverse.push_back(Fields(cycle[at + 21 + i], 10));
      for (int i = 0; i < 6; ++i) {
        // Both entries are rounded to five decimals, so equal values may print one unit apart in
        // the last place. Only pairs below the diagonal are visited, which covers each pair once.
        for (int m = 0; m < i; ++m) EXPECT_NEAR(inverse[i].at(m), inverse[m].at(i), 2e-5);
      }
      EXPECT_EQ(cycle[at + 28], "         I      B(I)");
      EXPECT_EQ(cycle[at + 38], "        IT    DIFFIT");
    }
    EXPECT_EQ(cycle[cycle.size() - 2], "        NC    DIFFNC");
  }
  // The numbers tie together as one joint Newton step: the first row of the inverse times the five
  // DB values and DA gives about .3298, and -2.49798 minus that is the new B(1), -2.82775. This is
  // also the largest change, shown as DIFFIT.
  const Text first{
      "",
      "ITERATION=  1 ",
      "",
      "           I        B(I)       DB(I)      DDB(I)",
      "     1.00000    -2.49798   -20.66529   -80.22341",
      "     2.00000    -0.89053   -16.13140  -181.56821",
      "     3.00000    -0.21280     6.91553  -206.76471",
      "     4.00000    -1.16920   -21.73194  -165.39922",
      "     5.00000    -1.90096   -25.22413  -117.00697",
      "",
      "           A          DA         DDA",
      "     1.00000    61.02214 -1292.82605",
      "",
      "           I      DDC(I)",
      "     1.00000   135.42717",
      "     2.00000   109.94339",
      "     3.00000    48.79981",
      "     4.00000   127.32240",
      "     5.00000   145.94038",
      "",
      "INVERSE HESSIAN",
      "  -0.01650  -0.00145  -0.00056  -0.00184  -0.00298  -0.00239",
      "  -0.00145  -0.00603  -0.00020  -0.00066  -0.00107  -0.00086",
      "  -0.00056  -0.00020  -0.00492  -0.00026  -0.00042  -0.00033",
      "  -0.00184  -0.00066  -0.00026  -0.00689  -0.00136  -0.00109",
      "  -0.00298  -0.00107  -0.00042  -0.00136  -0.01075  -0.00177",
      "  -0.00239  -0.00086  -0.00033  -0.00109  -0.00177  -0.00142",
      "",
      "         I      B(I)",
      "   1.00000  -2.82775",
      "   2.00000  -1.00527",
      "   3.00000  -0.18944",
      "   4.00000  -1.33350",
      "   5.00000  -2.16987",
      "",
      "         A",
      "   0.95724",
      "",
      "        IT    DIFFIT",
      "   1.00000   0.32978",
  };
  auto cycle = CycleLines(lines, 1);
  ASSERT_GE(cycle.size(), first.size());
  EXPECT_EQ(Text(cycle.begin(), cycle.begin() + first.size()), first);
}

}  // namespace
