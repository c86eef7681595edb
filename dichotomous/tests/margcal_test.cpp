#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "models/expectation_step.h"

namespace {

using irt::testing::ExpectStopReport;
using irt::testing::Find;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using irt::testing::ValueAfter;

// With every trace off, ten cycles print only their banners; the table of
// the tenth cycle follows the last banner directly.
TEST(Margcal, TenCyclesWithTracesOff) {
  auto lines = RunLines(PROGRAM_MARGCAL, "N\nN\nN\nN\n10\n");
  std::vector<std::string> expected = {
      "TRACE ALL? Y/N ? N",
      "TRACE L,P? Y/N ? N",
      "TRACE R AND N? Y/N ? N",
      "TRACE MLE? Y/N ? N",
      "ENTER NUMBER OF CYCLES TO DO ? 10",
      " ALL  LP  TRRN  MLE    MAX CYCLES",
      " -1  -1   -1    -1     10 ",
  };
  for (int c = 1; c <= 10; ++c) {
    std::string banner = c < 10 ? "CYCLE=  " + std::to_string(c) + " " : "CYCLE=  10 ";
    expected.insert(expected.end(), {"", banner, banner});
  }
  expected.insert(expected.end(), {
      "  ITEM   INTERCEPT         SLOPE          DIFFICULTY",
      "     1    2.764074       .8118593      -3.404622 ",
      "     2    .9939828       .7382143      -1.346469 ",
      "     3    .2472751       .8659297      -.2855602 ",
      "     4    1.290058       .7058033      -1.827787 ",
      "     5    2.062632       .6783584      -3.040623 ",
  });
  ASSERT_EQ(lines.size(), expected.size() + 3);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  ExpectStopReport(lines, "MARGCAL");
}

// One cycle moves every item from its start values (0, 1) to the values
// the first cycle is known to give.
TEST(Margcal, OneCycle) {
  auto lines = RunLines(PROGRAM_MARGCAL, "N\nN\nN\nN\n1\n");
  const double intercepts[] = {2.166, .410, -.379, .726, 1.532};
  const double slopes[] = {.944, .941, .970, .932, .920};
  std::size_t table = Find(lines, {"  ITEM   INTERCEPT         SLOPE          DIFFICULTY"});
  ASSERT_LT(table, lines.size());
  for (int i = 0; i < 5; ++i) {
    const std::string& row = lines[table + 1 + i];
    double intercept = std::stod(row.substr(9, 15));
    double slope = std::stod(row.substr(24, 15));
    EXPECT_NEAR(intercept, intercepts[i], .0005) << row;
    EXPECT_NEAR(slope, slopes[i], .0005) << row;
    EXPECT_NEAR(std::stod(row.substr(39)), -intercept / slope, 1e-6) << row;
  }
}

// The trace questions, the settings line, and how many cycles the limit
// allows: a yes to the first question switches every trace on and skips the
// others; only "Y" and "y" are yes; a limit below 1 runs no cycle and leaves
// the start values in the table; a limit of 2.5 runs two.
TEST(Margcal, DialogueSettingsAndCycleLimit) {
  struct Case {
    const char* answers;
    std::vector<std::string> questions;
    const char* settings;
    int cycles;
  };
  const std::string all = "TRACE ALL? Y/N ? ";
  const std::string lp = "TRACE L,P? Y/N ? ";
  const std::string rn = "TRACE R AND N? Y/N ? ";
  const std::string mle = "TRACE MLE? Y/N ? ";
  const std::string cycles = "ENTER NUMBER OF CYCLES TO DO ? ";
  const Case cases[] = {
      {"y\n5\n", {all + "y", cycles + "5"}, "  0   0    0     0     5 ", 5},
      {"YES\nyes\n\nY\n0\n", {all + "YES", lp + "yes", rn, mle + "Y", cycles + "0"},
       " -1  -1   -1     0     0 ", 0},
      {"N\ny\nY\nN\n-1\n", {all + "N", lp + "y", rn + "Y", mle + "N", cycles + "-1"},
       " -1   0    0    -1    -1 ", 0},
      {"N\nN\nN\nN\n2.5\n", {all + "N", lp + "N", rn + "N", mle + "N", cycles + "2.5"},
       " -1  -1   -1    -1     2.5 ", 2},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_MARGCAL, c.answers);
    std::size_t n = c.questions.size();
    ASSERT_GT(lines.size(), n + 2) << c.answers;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.questions[i]) << c.answers;
    EXPECT_EQ(lines[n], " ALL  LP  TRRN  MLE    MAX CYCLES") << c.answers;
    EXPECT_EQ(lines[n + 1], c.settings) << c.answers;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return StartsWith(l, "CYCLE= "); }),
              2 * c.cycles)
        << c.answers;
    ExpectStopReport(lines, "MARGCAL");
    if (c.cycles == 0) {
      ASSERT_EQ(lines.size(), n + 2 + 6 + 3) << c.answers;
      EXPECT_EQ(lines[n + 2], "  ITEM   INTERCEPT         SLOPE          DIFFICULTY");
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(lines[n + 2 + i],
                  "     " + std::to_string(i) + "    0              1              0 ");
      }
    }
  }
}

// The kind of an E-step trace line, or "" for a line of the M-step.
std::string EstepKind(const std::string& line) {
  for (const char* kind : {"345", "L= ", "392", "         PL(", "         ITEM ", "442", "444",
                           "446", "449 "}) {
    if (StartsWith(line, kind)) return kind;
  }
  return "";
}

// Fully traced, one E-step writes every line of its loops in their order:
// per pattern five "345" lines and an "L= " line per node, then ten "392"
// lines and the pattern's probability; then per item its "ITEM " line and
// per node 32 groups of "442", "444", "446" and the node's count line.
TEST(Margcal, FullyTracedExpectationStep) {
  auto lines = RunLines(PROGRAM_MARGCAL, "Y\n1\n");
  std::size_t start = Find(lines, {"", "CYCLE=  1 ", "CYCLE=  1 "});
  ASSERT_LT(start, lines.size());
  std::vector<std::string> kinds;
  for (std::size_t i = start + 3; i < lines.size() && !StartsWith(lines[i], "X("); ++i) {
    kinds.push_back(EstepKind(lines[i]));
  }
  std::vector<std::string> expected;
  for (int l = 1; l <= 32; ++l) {
    for (int k = 1; k <= 10; ++k) {
      expected.insert(expected.end(), 5, "345");
      expected.push_back("L= ");
    }
    expected.insert(expected.end(), 10, "392");
    expected.push_back("         PL(");
  }
  for (int i = 1; i <= 5; ++i) {
    expected.push_back("         ITEM ");
    for (int k = 1; k <= 10; ++k) {
      for (int l = 1; l <= 32; ++l) expected.insert(expected.end(), {"442", "444", "446"});
      expected.push_back("449 ");
    }
  }
  ASSERT_EQ(expected.size(), 7127u);
  EXPECT_EQ(kinds, expected);

  // The first lines of each kind, from the start values: the first "392"
  // line holds only the first node's term; pattern 11, of frequency 0, adds
  // 0 to the counts; a wrong answer writes " 0 " and 0 twice on its "444".
  const std::vector<std::vector<std::string>> blocks = {
      {"345  1    1    1    .9820138            0 ",
       "345  1    1    2    .9820138            0 "},
      {"L=  1    K=  1     L(X)=  .9132462 ",
       "345  1    2    1    .9573442            0 "},
      {"392  1    1.086763E-04             .9132462       .000119 ",
       "392  1    2.364336E-03             .8041566       .002805 "},
      {"         PL( 1 )=  9.551933E-02 "},
      {"345  28   8    2    .9022254            1 ",
       "345  28   8    3    9.777457E-02        0 "},
      {"         ITEM  1 ",
       "442  1  1   1    .9132462        .000119          9.551933E-02 ",
       "444  0  3.413224E-03    0              0 ",
       "446  0                   3.413224E-03 "},
      {"442  1  1   11   3.0636E-04      .000119          2.242139E-02 ",
       "444  0  0               0              0 ",
       "446  0                   4.002698E-03 "},
      {"449    X( 1 )= -4       R=  6.591988E-04  N=  4.662527E-03 "},
  };
  for (const auto& block : blocks) EXPECT_LT(Find(lines, block), lines.size()) << block[0];
}

// Counts by kind of the E-step lines of the first cycle.
std::map<std::string, int> EstepCounts(const std::vector<std::string>& lines) {
  std::map<std::string, int> counts;
  for (const auto& line : lines) {
    std::string kind = EstepKind(line);
    if (!kind.empty()) ++counts[kind];
  }
  return counts;
}

// Each switch gates its own lines: with only L,P on, the likelihoods and
// the pattern probabilities; with only R AND N on, the item lines and the
// per-node counts; with only MLE on, no E-step line at all.
TEST(Margcal, SwitchesGateTheExpectationStepTrace) {
  struct Case {
    const char* answers;
    std::map<std::string, int> counts;
  };
  const Case cases[] = {
      {"N\nY\nN\nN\n1\n", {{"L= ", 320}, {"         PL(", 32}}},
      {"N\nN\nY\nN\n1\n", {{"         ITEM ", 5}, {"449 ", 50}}},
      {"N\nN\nN\nY\n1\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(EstepCounts(RunLines(PROGRAM_MARGCAL, c.answers)), c.counts) << c.answers;
}

// The expected counts of one E-step: N(I,K) is the same for every item and
// sums to the 1000 examinees over the nodes; R(I,K) never exceeds it.
TEST(Margcal, ExpectedCountsAreConsistent) {
  auto lines = RunLines(PROGRAM_MARGCAL, "N\nN\nY\nN\n1\n");
  std::vector<std::string> count_lines;
  for (const auto& line : lines) {
    if (StartsWith(line, "449 ")) count_lines.push_back(line);
  }
  ASSERT_EQ(count_lines.size(), 50u);
  double total = 0;
  for (std::size_t j = 0; j < 50; ++j) {
    const std::string& line = count_lines[j];
    const std::string& first_item = count_lines[j % 10];
    EXPECT_EQ(line.substr(line.find("N= ")), first_item.substr(first_item.find("N= ")));
    double r = ValueAfter(line, "R= "), n = ValueAfter(line, "N= ");
    EXPECT_LE(r, n) << line;
    if (j < 10) total += n;
  }
  EXPECT_NEAR(total, 1000, .001);
}

// The M-step trace of the first node of item 1 in the first cycle: the
// "X(" line breaks before "P HAT= " when PI takes ten characters; the
// step's "DENOMINATOR= " line stands at the start of the line; the result
// lines carry the item number and no empty line follows them.
TEST(Margcal, MstepTrace) {
  auto lines = RunLines(PROGRAM_MARGCAL, "Y\n1\n");
  const std::vector<std::vector<std::string>> blocks = {
      {"X( 1 )= -4      PI=  .1413823 ",
       "                             P HAT=  1.798621E-02 ",
       "                W=  1.766271E-02       V=  6.986251 "},
      {"X( 2 )= -3.111  PI=  .28969  P HAT=  4.265579E-02 ",
       "                W=  4.083627E-02       V=  6.049383 "},
      {"    SNWXV=  81.76083    SNWX2=  161.5878    SNWV2=  451.9915 ",
       "X( 10 )=  4     PI=  .9975795 ",
       "                             P HAT=  .9820138 ",
       "                W=  1.766273E-02       V=  .8812765 ",
       "    P1= 6.34328E-03     P2=  5.590184E-03 ",
       "                                       P3=  4.926498E-03 ",
       "    P4= 2.537312E-02    P5= .1014925   P6= 2.236073E-02 ",
       "    SNW=  200.4856      SNWV=  288.8923     SNWX=  97.27869 ",
       "    SNWXV=  81.78319    SNWX2=  161.6892    SNWV2=  451.9965 ",
       "DENOMINATOR=  22953.22 ",
       "NIT=  1  ITEM=  1 ",
       "        INTERCEPT=  1.688435   CHANGE=  1.688435 ",
       "        SLOPE=  .4899753       CHANGE= -.5100247 ",
       "X( 1 )= -4      PI=  .1413823 "},
  };
  for (const auto& block : blocks) EXPECT_LT(Find(lines, block), lines.size()) << block[0];
}

// A pattern whose likelihoods have all become 0 leaves nothing to divide
// its expected counts by: the run ends with the arithmetic error report
// rather than carrying a meaningless count on.
TEST(ExpectationStep, PatternOfProbabilityZeroEndsTheRun) {
  irt::testing::ScriptedTerminal terminal({});
  irt::RunProgram("margcal", terminal, [](irt::Console& con) {
    irt::MarginalTables t(1, 1, 1);
    t.u(1, 1) = 0;
    t.f(1) = 5;
    t.grid.x(1) = 0;
    t.grid.ax(1) = 1;
    auto certain = [](int, int) { return irt::ResponseProbability{1, 0}; };
    irt::ExpectationStep(con, t, certain, {-1, -1, -1, "PL(", "449 ", "R= ", "N= "});
    con.print("NOT REACHED");
  });
  EXPECT_TRUE(StartsWith(terminal.output, "\r\nOverflow in module MARGCAL  at address "))
      << terminal.output;
  EXPECT_EQ(terminal.output.find("NOT REACHED"), std::string::npos);
}

}  // namespace
