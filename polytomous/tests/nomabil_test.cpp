#include <gtest/gtest.h>

#include <string_view>
#include <string>
#include <vector>

#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "polytomous/nomabil.h"

namespace {

using irt::testing::CountStartingWith;
using irt::testing::Crlf;
using irt::testing::Find;
using irt::testing::Lines;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using irt::testing::ValueAfter;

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
  EXPECT_EQ(CountStartingWith(lines, "REPARAMETERIZED"), 1u);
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
  EXPECT_EQ(CountStartingWith(lines, "ITEM= "), 15u);
  EXPECT_EQ(CountStartingWith(lines, "SECOND DERIVATIVE"), 15u);
  EXPECT_EQ(lines.back(), "FINAL ABILITY=  .3445104 ");
  EXPECT_EQ(lines[lines.size() - 2], "ABILITY=  .3445104 ");
  // The second iteration starts from the ability of the first step.
  std::size_t second = Find(lines, {"MLE ITERATION  2 "});
  ASSERT_LT(second + 5, lines.size());
  EXPECT_EQ(lines[second + 4], "    CPT=  .25  A= -.8  THETA=  .2636248 ");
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

// The built-in items answered 2, 1, 1, 3, 2: every change stays above .05
// (about 1.154, .871, .806, .808, .840), so the limit message comes after the
// fifth iteration, before the ability reached, about 5.479.
TEST(Nomabil, FifthChangeAboveToleranceReachesTheLimit) {
  irt::testing::ScriptedTerminal terminal({"N", "Y"});
  int status = irt::RunProgram("nomabil", terminal, [](irt::Console& con) {
    irt::BuiltInData data{
        ".25,-.8,.50,1.0,-.75,-.20", ".50,1.0,.25,-.8,-.75,-.2", "-.75,1.0,.50,-.20,.25,-.80",
        "-.75,.2,.50,-1.0,.25,.8",   ".25,-.8,-.75,1.0,.50,-.2", "2,1,1,3,2",
    };
    irt::Nomabil(con, data);
  });
  EXPECT_EQ(status, 0);
  auto lines = Lines(terminal.output);
  ASSERT_EQ(lines.size(), 4u + 5 * 4 + 2);
  const double changes[] = {1.1536, .8711, .8059, .8084, .8404};
  for (int it = 0; it < 5; ++it) {
    EXPECT_EQ(lines[5 + 4 * it], "MLE ITERATION  " + std::to_string(it + 1) + " ");
    EXPECT_NEAR(ValueAfter(lines[6 + 4 * it], "DELTA PARAMETER="), changes[it], 5e-4);
  }
  EXPECT_EQ(lines[24], "REACHED MAXIMUM ITERATIONS");
  EXPECT_NEAR(ValueAfter(lines[25], "FINAL ABILITY= "), 5.4793, 5e-4);
  EXPECT_EQ(ValueAfter(lines[25], "FINAL ABILITY= "), ValueAfter(lines[23], "ABILITY= "));
}

// Arithmetic faults end the run with the error report and status 1: items
// whose slopes are all 0 make both sums 0, and 0 / 0 is "Overflow"; items
// that only ever favour the chosen category drive the ability up until an
// exponential passes the single-precision range.
TEST(Nomabil, ArithmeticFaultsEndTheRun) {
  struct Case {
    const char* name;
    std::string_view item;
    const char* last_line;  // before the report
  };
  const Case cases[] = {
      {"ZeroSlopes", "0,0,0,0,0,0", "MLE ITERATION  1 "},
      {"Diverges", "0,-1,0,0,0,1", "MLE ITERATION  4 "},
  };
  for (const Case& c : cases) {
    irt::testing::ScriptedTerminal terminal({"N", "Y"});
    int status = irt::RunProgram("nomabil", terminal, [&](irt::Console& con) {
      irt::BuiltInData d{c.item, c.item, c.item, c.item, c.item, "3,3,3,3,3"};
      irt::Nomabil(con, d);
    });
    EXPECT_EQ(status, 1) << c.name;
    auto lines = Lines(terminal.output);
    ASSERT_GE(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines[lines.size() - 3], c.last_line) << c.name;
    EXPECT_EQ(lines[lines.size() - 2], "") << c.name;
    EXPECT_TRUE(StartsWith(lines.back(), "Overflow in module NOMABIL  at address ")) << c.name;
  }
}

}  // namespace
