#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Crlf;
using irt::testing::Find;
using irt::testing::Lines;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using irt::testing::ValueAfter;

std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

// With the traces off: three iterations and the final ability, with no
// limit message; the whole output of the redirected run.
TEST(Nomabil, ThreeIterationsWithTracesOff) {
  auto t = irt::testing::Run(PROGRAM_NOMABIL, "N\nN\n");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.output, Crlf({
                          "TRACE ALL? Y/N ? N",
                          "TRACE MLE? Y/N ? N",
                          " ALL   MLE   MAX CYCLES",
                          "  -1    -1       5 ",
                          "",
                          "MLE ITERATION  1 ",
                          "",
                          "MLE ITERATION  2 ",
                          "",
                          "MLE ITERATION  3 ",
                          "FINAL ABILITY=  .3445104 ",
                      }));
}

// The step lines: the changes about -.736, .080 and .001 are added to the
// start value 1.
TEST(Nomabil, StepsOfTheMleTrace) {
  auto lines = RunLines(PROGRAM_NOMABIL, "N\nY\n");
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3], "  -1     0       5 ");
  const double changes[] = {-.7364, .0798, .0011};
  const double abilities[] = {.2636, .3434, .3445};
  for (int it = 0; it < 3; ++it) {
    std::size_t at = 4 + 4 * it;
    EXPECT_EQ(lines[at], "");
    EXPECT_EQ(lines[at + 1], "MLE ITERATION  " + std::to_string(it + 1) + " ");
    EXPECT_NEAR(ValueAfter(lines[at + 2], "DELTA PARAMETER="), changes[it], 5e-5);
    EXPECT_NEAR(ValueAfter(lines[at + 3], "ABILITY= "), abilities[it], 5e-5);
  }
  EXPECT_EQ(lines[15], "ABILITY=  .3445104 ");
  EXPECT_EQ(lines[16], "FINAL ABILITY=  .3445104 ");
}

// The full trace: the contrast block once before the first banner, then per
// item of every iteration its lines in order.
TEST(Nomabil, FullTrace) {
  auto lines = RunLines(PROGRAM_NOMABIL, "Y\n");
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[2], "   0     0       5 ");
  EXPECT_EQ(lines[3], "REPARAMETERIZED INTERCEPTS AND SLOPES");
  EXPECT_EQ(Count(lines, "REPARAMETERIZED"), 1u);
  // C(I,1) - C(I,2), A(I,1) - A(I,2), then against category 3.
  EXPECT_EQ(Crlf({lines.begin() + 4, lines.begin() + 14}), Crlf({
                                                               "CP( 1 )= -.25  A( 1 )=-1.8 ",
                                                               "CP( 1 )=  1  A( 1 )=-.6 ",
                                                               "CP( 2 )=  .25  A( 2 )= 1.8 ",
                                                               "CP( 2 )=  1.25  A( 2 )= 1.2 ",
                                                               "CP( 3 )= -1.25  A( 3 )= 1.2 ",
                                                               "CP( 3 )= -1  A( 3 )= 1.8 ",
                                                               "CP( 4 )= -1.25  A( 4 )= 1.2 ",
                                                               "CP( 4 )= -1  A( 4 )=-.6 ",
                                                               "CP( 5 )=  1  A( 5 )=-1.8 ",
                                                               "CP( 5 )= -.25  A( 5 )=-.6 ",
                                                           }));
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "MLE ITERATION  1 ");
  // Item 1 at ability 1, answered in category 3: deviates -.55, 1.5, -.95.
  EXPECT_EQ(Crlf({lines.begin() + 16, lines.begin() + 40}),
            Crlf({
                "",
                "ITEM=  1 ",
                "EVALUATE MULTIVARIATE LOGISTIC FUNCTION",
                "    CPT=  .25  A= -.8  THETA=  1 ",
                "    Z( 1 )= -.55 EZ=  .5769498 D= .5769498 ",
                "    CPT=  .5  A=  1  THETA=  1 ",
                "    Z( 2 )=  1.5 EZ=  4.481689 D= 5.058639 ",
                "    CPT= -.75  A= -.2  THETA=  1 ",
                "    Z( 3 )= -.95 EZ=  .386741 D= 5.44538 ",
                "         P( 1 )=  .1059522 ",
                "         P( 2 )=  .823026 ",
                "         P( 3 )=  7.102187E-02 ",
                "COMPUTE FIRST DERIVATIVES",
                "TERM = -.9240599  SUM FIRST DERIV = -.9240599 ",
                "WEIGHTS",
                "    W11=  .0947263   W12=W21=  8.720139E-02   W22=  .1456542 ",
                "    W13=  7.524921E-03   W23=  5.845284E-02   W33=  6.597777E-02 ",
                "SECOND DERIVATIVE",
                "TERM1=  1.368711E-02 ",
                "TERM2=  .2592593 ",
                "TERM3= -3.564823E-02    SDS=  .2372982 ",
                "",
                "ITEM=  2 ",
                "EVALUATE MULTIVARIATE LOGISTIC FUNCTION",
            }));
  // Per iteration the banner, 21 lines for each of the five items and the
  // two step lines.
  EXPECT_EQ(lines.size(), 14u + 3 * (2 + 5 * 21 + 2) + 1);
  EXPECT_EQ(Count(lines, "ITEM= "), 15u);
  EXPECT_EQ(Count(lines, "SECOND DERIVATIVE"), 15u);
  EXPECT_EQ(lines.back(), "FINAL ABILITY=  .3445104 ");
  EXPECT_EQ(lines[lines.size() - 2], "ABILITY=  .3445104 ");
  // The second iteration starts from the ability of the first step.
  std::size_t second = Find(lines, {"MLE ITERATION  2 "});
  ASSERT_LT(second + 5, lines.size());
  EXPECT_EQ(lines[second + 4], "    CPT=  .25  A= -.8  THETA=  .2636248 ");
}

// Only an exact "Y" is yes; a yes to the first question skips the second.
TEST(Nomabil, OnlyExactYesSwitchesTracesOn) {
  struct Case {
    const char* answers;
    std::size_t questions;
    const char* settings;
    std::size_t lines;
  };
  const Case cases[] = {
      {"Y\n", 1, "   0     0       5 ", 14 + 3 * 109 + 1},
      {"y\nY\n", 2, "  -1     0       5 ", 17},
      {"y\ny\n", 2, "  -1    -1       5 ", 11},
      {"YES\n\n", 2, "  -1    -1       5 ", 11},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_NOMABIL, c.answers);
    ASSERT_EQ(lines.size(), c.lines) << c.answers;
    EXPECT_EQ(Count(lines, "TRACE "), c.questions) << c.answers;
    EXPECT_EQ(lines[c.questions], " ALL   MLE   MAX CYCLES") << c.answers;
    EXPECT_EQ(lines[c.questions + 1], c.settings) << c.answers;
  }
}

// With no answers at all the first question meets the end of the input.
TEST(Nomabil, EndOfInputIsAnErrorReport) {
  auto t = irt::testing::Run(PROGRAM_NOMABIL, "");
  EXPECT_EQ(t.status, 1);
  auto lines = Lines(t.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(StartsWith(lines.back(), "Input past end of file in module NOMABIL  at address "))
      << lines.back();
}

}  // namespace
