#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "polytomous/gradecal.h"

namespace {

using irt::testing::Count;
using irt::testing::Join;
using irt::testing::Lines;

using irt::testing::StartsWith;
using Text = std::vector<std::string>;

Text Cycle(int n) {
  Text lines{"MLE INTERATION  " + std::to_string(n) + " "};
  for (int j = 1; j <= 7; ++j) lines.push_back("ABILITY LEVEL  " + std::to_string(j) + " ");
  return lines;
}

// The report after the second cycle on the built-in groups: intercepts about
// 1.7205, 0 and -1.7205, slope about .8511, boundaries about -2.0215, 0 and
// 2.0215, category difficulties about -2.0215, -1.0107, 1.0107 and 2.0215.
const Text kReport = {
    "INTERCEPT( 1 ) =  1.720461  BOUNDARY CURVE B( 1 )= -2.021497 ",
    "INTERCEPT( 2 ) = -1.353813E-09  BOUNDARY CURVE B( 2 )=  1.590695E-09 ",
    "INTERCEPT( 3 ) = -1.720461  BOUNDARY CURVE B( 3 )=  2.021497 ",
    "COMMON SLOPE=  .8510829 ",
    "RESPONSE CATEGORY( 1 ) DIFFICULTY= -2.021497 ",
    "RESPONSE CATEGORY( 2 ) DIFFICULTY= -1.010748 ",
    "RESPONSE CATEGORY( 3 ) DIFFICULTY=  1.010748 ",
    "RESPONSE CATEGORY( 4 ) DIFFICULTY=  2.021497 ",
    "ITEM DISCRIMINATION=  .8510829 ",
};

// With the traces off the second cycle converges: the two questions, the
// settings lines, two cycles of banner and group lines, and the report.
TEST(Gradecal, TwoCyclesWithTracesOff) {
  auto t = irt::testing::Run(PROGRAM_GRADECAL, "N\nN\n");
  EXPECT_EQ(t.status, 0);
  Text expected = {"TRACE ALL COMPUTATIONS? Y/N ? N", "TRACE MLE TERMS? Y/N ? N",
                   "ALL  MLE  MAX CYCLES", "-1   -1      4 "};
  expected = Join(Join(Join(expected, Cycle(1)), Cycle(2)), kReport);
  EXPECT_EQ(t.output, irt::testing::Crlf(expected));
}

// Only an exact "Y" is yes; a yes to the first question switches both traces
// on and skips the second. The MLE trace alone shows only the update lines.
TEST(Gradecal, DialogueAndTraces) {
  struct Case {
    const char* answers;
    std::size_t questions;
    const char* settings;
    bool model_traced;         // the traces of the model operations and the inverse
    std::size_t update_lines;  // the changes and the updated parameters
  };
  const Case cases[] = {
      {"N\nN\n", 2, "-1   -1      4 ", false, 0},
      {"y\nY\n", 2, "-1    0      4 ", false, 2 * 8},
      {"\nyes\n", 2, "-1   -1      4 ", false, 0},
      {"Y\n", 1, " 0    0      4 ", true, 2 * 8},
      {" Y\n", 1, " 0    0      4 ", true, 2 * 8},
  };
  for (const Case& c : cases) {
    auto t = irt::testing::Run(PROGRAM_GRADECAL, c.answers);
    EXPECT_EQ(t.status, 0) << c.answers;
    Text lines = Lines(t.output);
    ASSERT_GT(lines.size(), c.questions + 2) << c.answers;
    EXPECT_EQ(Count(lines, "TRACE "), c.questions) << c.answers;
    EXPECT_EQ(lines[c.questions], "ALL  MLE  MAX CYCLES") << c.answers;
    EXPECT_EQ(lines[c.questions + 1], c.settings) << c.answers;
    EXPECT_EQ(Count(lines, "DELTA PARAMETER(") + Count(lines, "COMMON SLOPE = ") +
                  std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                  return StartsWith(l, "INTERCEPT(") && l.find(" ) = ") == l.npos;
                                }),
              c.update_lines)
        << c.answers;
    EXPECT_EQ(Count(lines, "BOUNDARY CURVE PSTAR'S") > 0, c.model_traced) << c.answers;
    EXPECT_EQ(Text(lines.end() - 9, lines.end()), kReport) << c.answers;
  }
  // with MLE alone the changes and parameters of each cycle follow its
  // groups; those of the first cycle are about -.1014, 0, .1014 and -.1662
  Text mle = Lines(irt::testing::Run(PROGRAM_GRADECAL, "N\nY\n").output);
  ASSERT_EQ(mle.size(), 4u + 2 * (8 + 8) + 9);
  EXPECT_EQ(Text(mle.begin() + 12, mle.begin() + 20),
            (Text{"DELTA PARAMETER( 1 )= -.1013555 ", "DELTA PARAMETER( 2 )= -2.012249E-08 ",
                  "DELTA PARAMETER( 3 )=  .1013555 ", "DELTA PARAMETER( 4 )= -.1661691 ",
                  "INTERCEPT( 1 )=  1.698645 ", "INTERCEPT( 2 )= -2.012249E-08 ",
                  "INTERCEPT( 3 )= -1.698644 ", "COMMON SLOPE =  .8338309 "}));
}

// The whole trace: every group of every cycle traces the model operations,
// the information summed so far is dumped after each group, and each cycle
// dumps the inverse before its changes.
TEST(Gradecal, FullTrace) {
  Text lines = Lines(irt::testing::Run(PROGRAM_GRADECAL, "Y\n").output);
  EXPECT_EQ(Count(lines, "BOUNDARY CURVE PSTAR'S"), 14u);
  EXPECT_EQ(Count(lines, "INFORMATION MATRIX"), 14u);
  EXPECT_EQ(Count(lines, "SLOPE TERMS IN INFORMATION MATRIX"), 14u);
  EXPECT_EQ(Count(lines, "INTERCEPT TERMS IN INFORMATION MATRIX"), 14u);
  EXPECT_EQ(Count(lines, "R= ") - Count(lines, "R=  4  C= "), 14u * (9 + 12) + 2 * 16);
  // the first group of the first cycle, against a hand calculation of its
  // curves, gradient and information
  const Text first = {
      "MLE INTERATION  1 ",
      "ABILITY LEVEL  1 ",
      "BOUNDARY CURVE PSTAR'S",
      "CPT( 1 )=  1.8  A=  1  THETA( 1 )= -3 ",
      "    DEV= -1.2  PSTAR( 1 )=  .2314752  W( 1 )= .1778944 ",
      "CPT( 2 )=  0  A=  1  THETA( 1 )= -3 ",
      "    DEV= -3  PSTAR( 2 )=  4.742587E-02  W( 2 )= 4.517666E-02 ",
      "CPT( 3 )= -1.8  A=  1  THETA( 1 )= -3 ",
      "    DEV= -4.8  PSTAR( 3 )=  8.162569E-03  W( 3 )= 8.095942E-03 ",
      "PK AND P OBSERVED",
      "K=  1  PK=  .7685248  POBS=  .691 ",
      "K=  2  PK=  .1840493  POBS=  .242 ",
      "K=  3  PK=  .0392633  POBS=  .061 ",
      "K=  4  PK=  8.162569E-03  POBS=  .006 ",
      "INTERCEPT TERMS",
      "Y=  1  TERM1 =  .4157396  TERM2=  73.95776  FIRST DERIVATIVE =  73.95776 ",
      "Y=  2  TERM1 =  .2387487  TERM2=  10.78587  FIRST DERIVATIVE =  10.78587 ",
      "Y=  3  TERM1 = -.8185508  TERM2= -6.62694  FIRST DERIVATIVE = -6.62694 ",
      "COMMON SLOPE TERMS",
      "K=  1 TERM1= -.1778944  TERM2= -.1599494  SUMLS= -.1599494 ",
      "K=  2 TERM1=  .1327178  TERM2=  .1745059  SUMLS=  1.455657E-02 ",
      "K=  3 TERM1=  3.708072E-02  TERM2=  .0576091  SUMLS=  7.216568E-02 ",
      "K=  4 TERM1=  8.095942E-03  TERM2=  5.951025E-03  SUMLS=  .0781167 ",
      "TERM3= -234.3501  FIRST DERIVATIVE TERM= -234.3501 ",
      "INTERCEPT TERMS IN INFORMATION MATRIX",
      "R=  1  C=  1 TERM1=  6.73452  TERM2=  213.1235 MATRIX ELEMENT=  213.1235 ",
      "R=  1  C=  2 TERM1=  8.036675  TERM2= -43.66587 MATRIX ELEMENT= -43.66587 ",
      "R=  1  C=  3 TERM1=  8.036675  TERM2= -43.66587 MATRIX ELEMENT=  0 ",
      "R=  2  C=  1 TERM1=  8.036675  TERM2= -43.66587 MATRIX ELEMENT= -43.66587 ",
      "R=  2  C=  2 TERM1=  30.9024  TERM2=  63.06965 MATRIX ELEMENT=  63.06965 ",
      "R=  2  C=  3 TERM1=  .3657476  TERM2= -9.315252 MATRIX ELEMENT= -9.315252 ",
      "R=  3  C=  1 TERM1=  .3657476  TERM2= -9.315252 MATRIX ELEMENT=  0 ",
      "R=  3  C=  2 TERM1=  .3657476  TERM2= -9.315252 MATRIX ELEMENT= -9.315252 ",
      "R=  3  C=  3 TERM1=  147.9795  TERM2=  9.699209 MATRIX ELEMENT=  9.699209 ",
      "SLOPE TERMS IN INFORMATION MATRIX",
      "R=  4  C=  1 ",
      "TERM1= -.9525741  TERM2= -508.3729  MATRIX ELEMENT= -508.3729 ",
      "R=  4  C=  2 ",
      "TERM1= -.2233127  TERM2= -30.26556  MATRIX ELEMENT= -30.26556 ",
      "R=  4  C=  3 ",
      "TERM1= -4.742588E-02  TERM2= -1.151871  MATRIX ELEMENT= -1.151871 ",
      "R=  4  C=  4 ",
      "K=  1 TERM1=  4.117815E-02  TERM2=  4.117815E-02 ",
      "K=  2 TERM1=  9.570263E-02  TERM2=  .1368808 ",
      "K=  3 TERM1=  3.501946E-02  TERM2=  .1719002 ",
      "K=  4 TERM1=  8.029858E-03  TERM2=  .1799301 ",
      "TERM1=  8.029858E-03  TERM2=  1619.371  MATRIX ELEMENT=  1619.371 ",
      "INFORMATION MATRIX",
      "R=  1  C=  1  MATRIX ELEMENT=  213.1235 ",
  };
  ASSERT_GT(lines.size(), 3 + first.size());
  EXPECT_EQ(Text(lines.begin() + 3, lines.begin() + 3 + first.size()), first);
  // the inverse of the first cycle, then its changes
  auto inverse = std::find(lines.begin(), lines.end(), "R=  1  COL=  1  INVER ELEMENT=  1.446373E-03 ");
  ASSERT_NE(inverse, lines.end());
  EXPECT_TRUE(StartsWith(*(inverse - 1), "R=  4  C=  4  MATRIX ELEMENT= "));
  EXPECT_TRUE(StartsWith(*(inverse + 15), "R=  4  COL=  4  INVER ELEMENT= "));
  EXPECT_EQ(*(inverse + 15), "R=  4  COL=  4  INVER ELEMENT=  2.741128E-04 ");
  EXPECT_EQ(*(inverse + 16), "DELTA PARAMETER( 1 )= -.1013555 ");
}

// Runs the procedure in process on altered data: the abilities, the group
// lines and the start intercepts replace the built-in ones.
struct Altered {
  int status;
  Text lines;
};

const char* const kBuiltInCounts[] = {" 691,242,61,6",   " 500,341,136,23", " 309,382,242,67",
                                      " 159,341,341,159", " 67,242,382,309", " 23,136,341,500",
                                      " 6,61,242,691"};
// Counts as the model gives them for intercepts 1.8, 0, -1.8 and slope 1.
const char* const kModelCounts[] = {"769,184,39,8",    "550,331,97,22",  "310,421,212,57",
                                    "142,358,358,142", "57,212,421,310", "22,97,331,550",
                                    "8,39,184,769"};

Altered RunAltered(const char* abilities, const char* const (&counts)[7], const char* start) {
  irt::testing::ScriptedTerminal terminal({"N", "Y"});
  int status = irt::RunProgram("gradecal", terminal, [&](irt::Console& con) {
    irt::BuiltInData data{abilities, " 1000,1000,1000,1000,1000,1000,1000", counts[0], counts[1],
                          counts[2], counts[3], counts[4], counts[5], counts[6], start};
    irt::Gradecal(con, data);
  });
  return {status, Lines(terminal.output)};
}

// The ends of the cycles: convergence when no change exceeds .05 (a change
// of exactly .05 included), the cap after four cycles, a group whose middle
// category has probability 0, and an information matrix that cannot be
// inverted, which ends the run after its message, with status 1 and no
// report.
TEST(Gradecal, EndsOfTheCycles) {
  const char* const kAbilities = " -3,-2,-1,0.0,1,2,3";
  enum class End { Converged, Capped, Error, Singular };
  struct Case {
    const char* name;
    const char* abilities;
    const char* const (&counts)[7];
    const char* start;
    std::size_t cycles;
    End end;
  };
  const Case cases[] = {
      // the middle change of the first cycle is exactly -.05
      {"change of .05", kAbilities, kModelCounts, "1.80279994,.0500349216,-1.8", 1, End::Converged},
      // one value further it is beyond -.05
      {"change beyond .05", kAbilities, kModelCounts, "1.80279994,.05003494,-1.8", 2,
       End::Converged},
      {"converged in cycle 4", kAbilities, kBuiltInCounts, "3,0,-3", 4, End::Converged},
      {"cap", kAbilities, kBuiltInCounts, "3.5,0,-3.5", 4, End::Capped},
      // the second category has probability 0
      {"equal intercepts", kAbilities, kBuiltInCounts, "1.8,1.8,-1.8", 1, End::Error},
      // with every ability 0 the slope has no information
      {"singular in cycle 1", " 0,0,0,0,0,0,0", kBuiltInCounts, "1.8,0,-1.8", 1, End::Singular},
      // the first step puts the intercepts out of order
      {"singular in cycle 2", kAbilities, kBuiltInCounts, "4,0,-4", 2, End::Singular},
  };
  for (const Case& c : cases) {
    Altered run = RunAltered(c.abilities, c.counts, c.start);
    const Text& lines = run.lines;
    ASSERT_GE(lines.size(), 8u) << c.name;
    EXPECT_EQ(Count(lines, "MLE INTERATION "), c.cycles) << c.name;
    EXPECT_EQ(Count(lines, "REACHED MAXIMUM CYCLES"), c.end == End::Capped ? 1u : 0u) << c.name;
    const bool report = c.end == End::Converged || c.end == End::Capped;
    EXPECT_EQ(Count(lines, "ITEM DISCRIMINATION= "), report ? 1u : 0u) << c.name;
    const std::string before_report = lines.size() >= 10 ? lines[lines.size() - 10] : "";
    switch (c.end) {
      case End::Converged:
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_TRUE(StartsWith(before_report, "COMMON SLOPE = ")) << c.name;
        break;
      case End::Capped:
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(before_report, "REACHED MAXIMUM CYCLES") << c.name;
        break;
      case End::Error:
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_TRUE(StartsWith(lines.back(), "Division by zero in module GRADECAL at address "))
            << lines.back();
        break;
      case End::Singular:
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(Text(lines.end() - 2, lines.end()),
                  (Text{"ABILITY LEVEL  7 ",
                        "THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE"}))
            << c.name;
        break;
    }
  }
  Text exact = RunAltered(kAbilities, kModelCounts, "1.80279994,.0500349216,-1.8").lines;
  EXPECT_EQ(Count(exact, "DELTA PARAMETER( 2 )= -.05 "), 1u);
}

}  // namespace
