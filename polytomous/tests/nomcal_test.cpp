#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "polytomous/nomcal.h"

namespace {

using irt::testing::CountStartingWith;
using irt::testing::Crlf;
using irt::testing::Find;
using irt::testing::Lines;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using irt::testing::ValueAfter;

const std::vector<std::string> kFinal = {
    "FINAL VALUES",
    "INTERCEPT( 1 )= -.7496204  SLOPE( 1 )=-.2026333 ",
    "INTERCEPT( 2 )=  .2511079  SLOPE( 2 )=-.8009276 ",
    "INTERCEPT( 3 )=  .4985125  SLOPE( 3 )= 1.003561 ",
};

// With the traces off: three cycle banners, no limit message, and the final
// intercepts about -.750, .251, .499 and slopes about -.203, -.801, 1.004,
// each set summing to zero.
TEST(Nomcal, ThreeCyclesWithTracesOff) {
  auto t = irt::testing::Run(PROGRAM_NOMCAL, "N\nN\n");
  EXPECT_EQ(t.status, 0);
  std::vector<std::string> expected = {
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
  };
  expected.insert(expected.end(), kFinal.begin(), kFinal.end());
  EXPECT_EQ(t.output, Crlf(expected));
  auto lines = Lines(t.output);
  const double c[] = {-.750, .251, .499}, a[] = {-.203, -.801, 1.004};
  double csum = 0, asum = 0;
  for (int k = 0; k < 3; ++k) {
    const std::string number(1, static_cast<char>('1' + k));
    double ck = ValueAfter(lines[11 + k], "INTERCEPT( " + number + " )= ");
    double ak = ValueAfter(lines[11 + k], "SLOPE( " + number + " )=");
    EXPECT_NEAR(ck, c[k], 5e-4);
    EXPECT_NEAR(ak, a[k], 5e-4);
    csum += ck;
    asum += ak;
  }
  EXPECT_NEAR(csum, 0, 1e-6);
  EXPECT_NEAR(asum, 0, 1e-6);
}

// The MLE trace alone: per cycle its banner, four changes, the two contrast
// lines and the three intercept and slope lines. The first cycle's changes
// are about .113, -.004, .235, -.003; the second's largest, that of AP(1),
// about .060; the third's all below .004.
TEST(Nomcal, StepsOfTheMleTrace) {
  auto lines = RunLines(PROGRAM_NOMCAL, "N\nY\n");
  ASSERT_EQ(lines.size(), 4u + 3 * 11 + 4);
  EXPECT_EQ(lines[3], "  -1     0       5 ");
  EXPECT_EQ(Crlf({lines.begin() + 4, lines.begin() + 15}),
            Crlf({
                "",
                "MLE ITERATION  1 ",
                "DELTA PARAMETER= .1133832 ",
                "DELTA PARAMETER=-3.703428E-03 ",
                "DELTA PARAMETER= .2354538 ",
                "DELTA PARAMETER=-3.365469E-03 ",
                "CP(1)= -1.036617   AP(1)=  .5354539 ",
                "CP(2)= -1.253703   AP(2)= -1.203366 ",
                "INTERCEPT( 1 )= -.7634401  SLOPE( 1 )=-.2226372 ",
                "INTERCEPT( 2 )=  .2731767  SLOPE( 2 )=-.7580911 ",
                "INTERCEPT( 3 )=  .4902634  SLOPE( 3 )= .9807283 ",
            }));
  const double expected[3][4] = {
      {.113, -.004, .235, -.003}, {.034, .005, .060, -.003}, {.002, .000, .003, -.000}};
  for (int it = 0; it < 3; ++it) {
    for (int i = 0; i < 4; ++i) {
      double delta = ValueAfter(lines[6 + 11 * it + i], "DELTA PARAMETER=");
      EXPECT_NEAR(delta, expected[it][i], 5e-4) << it << " " << i;
      if (it == 2) {
        EXPECT_LT(std::abs(delta), .004);
      }
    }
  }
  EXPECT_EQ(Crlf({lines.end() - 7, lines.end()}),
            Crlf({"INTERCEPT( 1 )= -.7496204  SLOPE( 1 )=-.2026333 ",
                  "INTERCEPT( 2 )=  .2511079  SLOPE( 2 )=-.8009276 ",
                  "INTERCEPT( 3 )=  .4985125  SLOPE( 3 )= 1.003561 ", kFinal[0], kFinal[1],
                  kFinal[2], kFinal[3]}));
}

// The full trace: the contrasts of the start values, then per group its
// probabilities, derivative terms, weights and the information summed so
// far, and per cycle the inverse.
TEST(Nomcal, FullTrace) {
  auto lines = RunLines(PROGRAM_NOMCAL, "Y\n");
  // Per group 39 lines; per cycle the banner, seven groups, the 16 inverse
  // elements, four changes and five parameter lines.
  ASSERT_EQ(lines.size(), 3u + 3 + 3 * (2 + 7 * 39 + 16 + 4 + 5) + 4);
  EXPECT_EQ(Crlf({lines.begin() + 2, lines.begin() + 8}),
            Crlf({
                "   0     0       5 ",
                "REPARAMETERIZED INTERCEPTS AND SLOPES",
                "CP( 1 )= -1.15  A(I 1 )= .3 ",
                "CP( 2 )= -1.25  A(I 2 )=-1.2 ",
                "",
                "MLE ITERATION  1 ",
            }));
  // Group 1 at ability -3 from the start values: deviates .1, 2.15, -2.25.
  EXPECT_EQ(Crlf({lines.begin() + 8, lines.begin() + 47}),
            Crlf({
                "",
                "ABILITY GROUP=  1 ",
                "EVALUATE MULTIVARIATE LOGISTIC FUNCTION",
                "    CPT= -.8  A= -.3  THETA= -3 ",
                "    Z( 1 )=  .1 EZ=  1.105171 D= 1.105171 ",
                "    CPT=  .35  A= -.6  THETA= -3 ",
                "    Z( 2 )=  2.15 EZ=  8.584859 D= 9.69003 ",
                "    CPT=  .45  A=  .9  THETA= -3 ",
                "    Z( 3 )= -2.25 EZ=  .1053992 D= 9.795429 ",
                "         P( 1 )=  .1128252 ",
                "         P( 2 )=  .8764148 ",
                "         P( 3 )=  1.076004E-02 ",
                "COMPUTE FIRST DERIVATIVES",
                "TERM( 1 )= -61.58522  SUM FIRST DERIV( 1 )=-61.58522 ",
                "TERM( 2 )=  5.760041  SUM FIRST DERIV( 2 )= 5.760041 ",
                "TERM( 3 )=  184.7557  SUM FIRST DERIV( 3 )= 184.7557 ",
                "TERM( 4 )= -17.28012  SUM FIRST DERIV( 4 )=-17.28012 ",
                "WEIGHT AND THETA MATRICIES",
                "    R=  1  C=  1  W=  .1083119 TM=  1 ",
                "    R=  1  C=  2  W=  9.430259E-03 TM= -3 ",
                "    R=  2  C=  1  W=  9.430259E-03 TM= -3 ",
                "    R=  2  C=  2  W=  1.064426E-02 TM=  9 ",
                "INFORMATION MATRIX",
                "    MTRX( 1 , 1 )=  108.3119 ",
                "    MTRX( 1 , 2 )= -9.430259 ",
                "    MTRX( 1 , 3 )= -324.9357 ",
                "    MTRX( 1 , 4 )=  28.29078 ",
                "    MTRX( 2 , 1 )= -9.430259 ",
                "    MTRX( 2 , 2 )=  10.64426 ",
                "    MTRX( 2 , 3 )=  28.29078 ",
                "    MTRX( 2 , 4 )= -31.93279 ",
                "    MTRX( 3 , 1 )= -324.9357 ",
                "    MTRX( 3 , 2 )=  28.29078 ",
                "    MTRX( 3 , 3 )=  974.8073 ",
                "    MTRX( 3 , 4 )= -84.87233 ",
                "    MTRX( 4 , 1 )=  28.29078 ",
                "    MTRX( 4 , 2 )= -31.93279 ",
                "    MTRX( 4 , 3 )= -84.87233 ",
                "    MTRX( 4 , 4 )=  95.79836 ",
            }));
  // The information holds the sums over the groups so far: seven dumps per
  // cycle; the inverse follows the seventh, then the changes.
  EXPECT_EQ(CountStartingWith(lines, "INFORMATION MATRIX"), 21u);
  EXPECT_EQ(CountStartingWith(lines, "ROW= "), 48u);
  std::size_t inverse = Find(lines, {"ROW=  1  COL=  1  INVERSE ELEMENT=  3.181909E-03 "});
  ASSERT_LT(inverse + 20, lines.size());
  EXPECT_EQ(lines[inverse - 1], "    MTRX( 4 , 4 )=  982.3619 ");
  EXPECT_EQ(lines[inverse + 15], "ROW=  4  COL=  4  INVERSE ELEMENT=  1.474123E-03 ");
  EXPECT_EQ(lines[inverse + 16], "DELTA PARAMETER= .1133832 ");
  EXPECT_EQ(Crlf({lines.end() - 4, lines.end()}), Crlf(kFinal));
}

// The two nominal programs ask the same questions: only an exact "Y" is
// yes, and a yes to the first question skips the second.
TEST(NominalDialogue, OnlyExactYesSwitchesTracesOn) {
  struct Case {
    const char* program;
    const char* answers;
    std::size_t questions;
    const char* settings;
    std::size_t lines;  // with the traces the answers switch on
  };
  const Case cases[] = {
      {PROGRAM_NOMCAL, "Y\n", 1, "   0     0       5 ", 910},
      {PROGRAM_NOMCAL, "y\nY\n", 2, "  -1     0       5 ", 41},
      {PROGRAM_NOMCAL, "y\ny\n", 2, "  -1    -1       5 ", 14},
      {PROGRAM_NOMCAL, "N\n\n", 2, "  -1    -1       5 ", 14},
      {PROGRAM_NOMABIL, "Y\n", 1, "   0     0       5 ", 342},
      {PROGRAM_NOMABIL, "y\nY\n", 2, "  -1     0       5 ", 17},
      {PROGRAM_NOMABIL, "y\ny\n", 2, "  -1    -1       5 ", 11},
      {PROGRAM_NOMABIL, "YES\n\n", 2, "  -1    -1       5 ", 11},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(c.program, c.answers);
    ASSERT_EQ(lines.size(), c.lines) << c.program << " " << c.answers;
    EXPECT_EQ(CountStartingWith(lines, "TRACE "), c.questions) << c.program << " " << c.answers;
    EXPECT_EQ(lines[c.questions], " ALL   MLE   MAX CYCLES") << c.program << " " << c.answers;
    EXPECT_EQ(lines[c.questions + 1], c.settings) << c.program << " " << c.answers;
  }
}

// Groups that all stand at ability 0 say nothing about the slopes: the
// information cannot be inverted. The run ends right after the message,
// with no change, no final values, and exit status 1 (a failure).
TEST(Nomcal, SingularInformationEndsTheRunAsAFailure) {
  struct Case {
    const char* first_answer;
    const char* last_line_before;  // the last line before the message
  };
  const Case cases[] = {
      {"N", "MLE ITERATION  1 "},
      {"Y", "    MTRX( 4 , 4 )=  0 "},
  };
  for (const Case& c : cases) {
    irt::testing::ScriptedTerminal terminal({c.first_answer, "Y"});
    int status = irt::RunProgram("nomcal", terminal, [](irt::Console& con) {
      irt::BuiltInData data{
          "-.80,-.30,.35,-.60,.45,.90", "0,0,0,0,0,0,0",  "1000,57,938,5",
          "1000,97,873,30",             "1000,143,707,150", "1000,139,377,484",
          "1000,71,106,823",            "1000,25,20,955",   "1000,7,4,989",
      };
      irt::Nomcal(con, data);
    });
    EXPECT_EQ(status, 1) << c.first_answer;
    auto lines = Lines(terminal.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE")
        << c.first_answer;
    EXPECT_EQ(lines[lines.size() - 2], c.last_line_before) << c.first_answer;
    EXPECT_EQ(CountStartingWith(lines, "DELTA"), 0u);
    EXPECT_EQ(CountStartingWith(lines, "FINAL"), 0u);
  }
}

}  // namespace
