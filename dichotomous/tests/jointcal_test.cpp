#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Find;
using irt::testing::IsStopLine;
using irt::testing::Lines;
using irt::testing::StartsWith;

// The number that ends a line such as "B( 3 )=  .5762585 ".
double LastNumber(const std::string& line) {
  auto at = line.rfind("= ");
  return std::strtod(line.c_str() + at + 2, nullptr);
}

bool Has(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return StartsWith(l, start); });
}

// With the traces off: the two cycle banners (the stop test holds in cycle
// 2), both corrections, the stop report. Values from a separate computation
// of the procedure in float stores and extended expressions.
TEST(Jointcal, SilentRunConvergesInCycleTwo) {
  auto t = irt::testing::Run(PROGRAM_JOINTCAL, "N\nN\nN\n");
  EXPECT_EQ(t.status, 0);
  auto lines = Lines(t.output);
  const std::vector<std::string> expected = {
      "TRACE ALL? Y/N ? N",
      "TRACE ITEM MLE? Y/N ? N",
      "TRACE ABILITY MLE? Y/N ? N",
      "JMLE CYCLE=  1 ",
      "JMLE CYCLE=  2 ",
      "ITEM DIFFICULTY CORRECTED FOR BIAS",
      "B( 1 )= -3.787961E-02 ",
      "B( 2 )= -.6277743 ",
      "B( 3 )=  .5762585 ",
      "B( 4 )= -.1532521 ",
      "B( 5 )= -8.858965E-02 ",
      "B( 6 )=  .503632 ",
      "B( 7 )=  .2439306 ",
      "B( 8 )= -.1717645 ",
      "B( 9 )=  .4129056 ",
      "B( 10 )= -.6574666 ",
      "ABILITY CORRECTED FOR BIAS",
      "THETA( 1 )= -1.812325 ",
      "THETA( 2 )= -1.149475 ",
      "THETA( 3 )= -.7043234 ",
      "THETA( 4 )= -.3370777 ",
      "THETA( 5 )=  8.782735E-04 ",
      "THETA( 6 )=  .3386227 ",
      "THETA( 7 )=  .705235 ",
      "THETA( 8 )=  1.149332 ",
      "THETA( 9 )=  1.810713 ",
      "",
      "",
  };
  ASSERT_EQ(lines.size(), expected.size() + 1) << t.output;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_TRUE(IsStopLine(lines.back(), "JOINTCAL")) << lines.back();
  EXPECT_EQ(t.output.substr(t.output.size() - 2), "\r\n");
}

// The corrected estimates agree with the rounded values given for the
// built-in data, to their last digit.
TEST(Jointcal, CorrectedEstimatesMatchTheStatedValues) {
  auto lines = Lines(irt::testing::Run(PROGRAM_JOINTCAL, "N\nN\nN\n").output);
  const double b[] = {-.04, -.63, .58, -.15, -.09, .50, .24, -.17, .41, -.66};
  const double theta[] = {-1.81, -1.15, -.70, -.34, .00, .34, .71, 1.15, 1.81};
  auto items = Find(lines, {"ITEM DIFFICULTY CORRECTED FOR BIAS"});
  auto groups = Find(lines, {"ABILITY CORRECTED FOR BIAS"});
  ASSERT_LT(groups + 9, lines.size());
  for (int i = 0; i < 10; ++i) {
    const auto& line = lines[items + 1 + i];
    EXPECT_EQ(line.rfind("B( " + std::to_string(i + 1) + " )= ", 0), 0u) << line;
    EXPECT_NEAR(LastNumber(line), b[i], .005) << line;
  }
  for (int j = 0; j < 9; ++j) {
    const auto& line = lines[groups + 1 + j];
    EXPECT_EQ(line.rfind("THETA( " + std::to_string(j + 1) + " )= ", 0), 0u) << line;
    EXPECT_NEAR(LastNumber(line), theta[j], .005) << line;
  }
}

// Which questions are asked and which traces follow from the answers: only
// the exact answer "Y" is a yes, and a yes to the first skips the others.
struct DialogueCase {
  const char* name;
  const char* answers;
  int questions;
  bool all, item, ability;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class JointcalDialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(JointcalDialogue, SwitchesTheTraces) {
  const DialogueCase& c = GetParam();
  auto lines = Lines(irt::testing::Run(PROGRAM_JOINTCAL, c.answers).output);
  ASSERT_GE(lines.size(), 3u);
  const char* prompts[] = {"TRACE ALL? Y/N ? ", "TRACE ITEM MLE? Y/N ? ",
                           "TRACE ABILITY MLE? Y/N ? "};
  for (int q = 0; q < c.questions; ++q) EXPECT_EQ(lines[q].rfind(prompts[q], 0), 0u) << q;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return StartsWith(l, "TRACE "); }),
            c.questions);
  EXPECT_EQ(Has(lines, "N = "), c.all);
  EXPECT_EQ(Has(lines, " ITEM= "), c.all);
  EXPECT_EQ(Has(lines, "RAW SCORE= "), c.all);
  EXPECT_EQ(Has(lines, "DELTAB= "), c.item);
  EXPECT_EQ(Has(lines, "SUMB= "), c.item);
  EXPECT_EQ(Has(lines, "DELTA= "), c.ability);
  EXPECT_TRUE(IsStopLine(lines.back(), "JOINTCAL"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, JointcalDialogue,
    ::testing::Values(DialogueCase{"AllYes", "Y\n", 1, true, true, true},
                      DialogueCase{"SmallYIsNo", "y\nN\nN\n", 3, false, false, false},
                      DialogueCase{"WordIsNo", "YES\nY\nY\n", 3, false, true, true},
                      DialogueCase{"ItemOnly", "N\nY\nN\n", 3, false, true, false},
                      DialogueCase{"AbilityOnly", "N\nN\nY\n", 3, false, false, true},
                      DialogueCase{"SmallYsAreNo", "N\ny\ny\n", 3, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The set-up trace: the log odds with their running sum (the label carries a
// semicolon before its closing parenthesis), the mean taken out of them, and
// the start abilities LOG(J / (10 - J)).
TEST(Jointcal, AllTraceShowsTheStartValues) {
  auto lines = Lines(irt::testing::Run(PROGRAM_JOINTCAL, "Y\n").output);
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[1], "N =  976 ");
  EXPECT_EQ(lines[2], "SUMI= -3.688943E-02  B( 1 ;)= -3.688943E-02 ");
  EXPECT_EQ(lines[11], "SUMI= -3.334975E-02  B( 10 ;)= -.5903377 ");
  EXPECT_EQ(lines[12], "MEAN OF LOG TERMS= -3.334975E-03 ");
  EXPECT_NEAR(LastNumber(lines[12]), -.00333, .000005);
  EXPECT_EQ(lines[13], " INITIAL B( 1 )= -3.355445E-02 ");
  EXPECT_EQ(lines[23], "INITIAL THETA( 1 )= -2.197225 ");  // -LOG(9)
  EXPECT_EQ(lines[27], "INITIAL THETA( 5 )=  0 ");
  EXPECT_EQ(lines[31], "INITIAL THETA( 9 )=  2.197225 ");
  EXPECT_EQ(lines[32], "JMLE CYCLE=  1 ");
  // The first point of the first item step, the columns set by tab stops.
  EXPECT_EQ(lines[33], " ITEM=  1  NR ITERATION=  1  RAW SCORE=  1 ");
  EXPECT_EQ(lines[34], "DEV= -2.16367   PIJ=  .1030607 SUMFDGP=  5.462217  SUMFDGPQ=  4.899277 ");
}

// Under the all trace every point of a Newton step is a label line followed by
// its "DEV= " line; the mean difficulty moves by less than the tolerance from
// cycle 1 to cycle 2; the last ability step runs after the difficulties are
// corrected and before the abilities are.
TEST(Jointcal, AllTraceFollowsTheCycles) {
  auto lines = Lines(irt::testing::Run(PROGRAM_JOINTCAL, "Y\n").output);
  std::vector<double> bbar;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto& l = lines[i];
    if (StartsWith(l, " ITEM= ") || StartsWith(l, "RAW SCORE= ")) {
      EXPECT_EQ(lines[i + 1].rfind("DEV= ", 0), 0u) << i;
    }
    if (StartsWith(l, "SUMB= ")) {
      EXPECT_NE(l.find(" NITEM=  10 "), std::string::npos) << l;
      bbar.push_back(std::strtod(l.c_str() + l.find("BBAR= ") + 6, nullptr));
    }
  }
  ASSERT_EQ(bbar.size(), 2u);
  EXPECT_NEAR(bbar[0], -.0009, .00005);
  EXPECT_NEAR(bbar[1], -.00004, .000005);

  auto banner2 = Find(lines, {"JMLE CYCLE=  2 "});
  auto items = Find(lines, {"ITEM DIFFICULTY CORRECTED FOR BIAS"});
  auto groups = Find(lines, {"ABILITY CORRECTED FOR BIAS"});
  auto last_ability = static_cast<std::size_t>(
      std::find_if(lines.rbegin(), lines.rend(),
                   [](const std::string& l) { return StartsWith(l, "RAW SCORE= "); })
          .base() -
      lines.begin());
  EXPECT_LT(banner2, items);
  EXPECT_LT(items + 10, last_ability);
  EXPECT_LT(last_ability, groups);
  EXPECT_EQ(Find(lines, {"MAX CYCLES REACHED"}), lines.size());
}

}  // namespace
