#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "polytomous/gradabil.h"

namespace {

using irt::testing::Count;
using irt::testing::Lines;
using irt::testing::StartsWith;
using Text = std::vector<std::string>;

// With the built-in data the second iteration converges (changes of about
// -.1133 and -.0003) at the estimate of about .5136.
TEST(Gradabil, TwoIterationsWithTracesOff) {
  auto t = irt::testing::Run(PROGRAM_GRADABIL, "N\nN\n");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.output, irt::testing::Crlf({
                          "TRACE ALL? Y/N ? N",
                          "TRACE MLE? Y/N ? N",
                          "ALL    MLE   MAX CYCLES",
                          "-1     -1      10 ",
                          "    INITIAL THETA=  .4 ",
                          "",
                          "MLE ITERATION  1 ",
                          "",
                          "MLE ITERATION  2 ",
                          "THETA ESTIMATE=  .5135719 ",
                      }));
  Text mle = Lines(irt::testing::Run(PROGRAM_GRADABIL, "N\nY\n").output);
  EXPECT_EQ(Count(mle, "THETA= "), 2u);
  EXPECT_LT(irt::testing::Find(mle, {"MLE ITERATION  1 ", "THETA=  .5133106  DELTA= -.1133106 ", "",
                                     "MLE ITERATION  2 ", "THETA=  .5135719  DELTA= -2.612587E-04 ",
                                     "THETA ESTIMATE=  .5135719 "}),
            mle.size());
}

// Every first answer but an exact "N" switches both traces on and skips the
// second question; after "N" only an exact "Y" switches the MLE trace on.
TEST(Gradabil, Dialogue) {
  struct Case {
    const char* answers;
    std::size_t questions;
    const char* settings;
    bool all;
    bool mle;
  };
  const Case cases[] = {
      {"N\nN\n", 2, "-1     -1      10 ", false, false},
      {"N\ny\n", 2, "-1     -1      10 ", false, false},
      {"N\nY\n", 2, "-1      0      10 ", false, true},
      {"n\n", 1, " 0      0      10 ", true, true},
      {"\n", 1, " 0      0      10 ", true, true},
      {"Y\n", 1, " 0      0      10 ", true, true},
      {"NO\n", 1, " 0      0      10 ", true, true},
  };
  for (const Case& c : cases) {
    auto t = irt::testing::Run(PROGRAM_GRADABIL, c.answers);
    EXPECT_EQ(t.status, 0) << c.answers;
    Text lines = Lines(t.output);
    ASSERT_GT(lines.size(), c.questions + 3) << c.answers;
    EXPECT_EQ(Count(lines, "TRACE "), c.questions) << c.answers;
    EXPECT_EQ(lines[c.questions], "ALL    MLE   MAX CYCLES") << c.answers;
    EXPECT_EQ(lines[c.questions + 1], c.settings) << c.answers;
    EXPECT_EQ(Count(lines, "ITEM("), c.all ? 10u : 0u) << c.answers;
    EXPECT_EQ(Count(lines, "THETA= "), c.mle ? 2u : 0u) << c.answers;
    EXPECT_EQ(lines.back(), "THETA ESTIMATE=  .5135719 ") << c.answers;
  }
}

// The first iteration traced, checked against a hand calculation (first
// derivative .2199, second derivative -1.9407). Item 4 answers the top
// category: its upper deviate is the one item 3 left.
TEST(Gradabil, FullTrace) {
  Text lines = Lines(irt::testing::Run(PROGRAM_GRADABIL, "Y\n").output);
  const Text first = {
      "MLE ITERATION  1 ",
      "ITEM( 1 )    U(I)=  3 ",
      "K-1=  2  DEV(K-1)=  .34  P*(K-1)=  .5841905  W(K-1)=  .2429119 ",
      "K=  3  DEV(K)= -1.38  PSTAR(K)=  .201009  P(K)=  .3831815  W(K)=  .1606044 ",
      "FTERM=  .2148004  FIRST DERIVATIVE SUM=  .1825804 ",
      "TERM1= -.2506346  TERM2= -.1067426  TERM3= -4.613923E-02 ",
      "         TERM4= -.4035164  SDS= -.2915406 ",
      "ITEM( 2 )    U(I)=  2 ",
      "K-1=  1  DEV(K-1)=  1.6  P*(K-1)=  .8320184  W(K-1)=  .1397638 ",
      "K=  2  DEV(K)=  .6  PSTAR(K)=  .6456563  P(K)=  .1863621  W(K)=  .2287842 ",
      "FTERM= -.4776747  FIRST DERIVATIVE SUM= -.2950943 ",
      "TERM1=  .3576249  TERM2= -.4979999  TERM3= -.2281731 ",
      "         TERM4= -.3685481  SDS= -.6600887 ",
      "ITEM( 3 )    U(I)=  3 ",
      "K-1=  2  DEV(K-1)=  1.46  P*(K-1)=  .8115327  W(K-1)=  .1529474 ",
      "K=  3  DEV(K)= -.34  PSTAR(K)=  .4158095  P(K)=  .3957232  W(K)=  .2429119 ",
      "FTERM= -.2273421  FIRST DERIVATIVE SUM= -.4997022 ",
      "TERM1= -.1033595  TERM2= -.2408154  TERM3= -5.168444E-02 ",
      "         TERM4= -.3958593  SDS= -.9807347 ",
      "ITEM( 4 )    U(I)=  4 ",
      "K-1=  3  DEV(K-1)= -.7600001  P*(K-1)=  .3186463  W(K-1)=  .2171108 ",
      "K=  4  DEV(K)= -.34  PSTAR(K)=  0  P(K)=  .3186463  W(K)=  0 ",
      "FTERM=  .6813537  FIRST DERIVATIVE SUM=  .2497869 ",
      "TERM1=  0  TERM2=  .2471321  TERM3= -.4642429 ",
      "         TERM4= -.2171108  SDS= -1.243439 ",
      "ITEM( 5 )    U(I)=  3 ",
      "K-1=  2  DEV(K-1)=  1.26  P*(K-1)=  .7790261  W(K-1)=  .1721444 ",
      "K=  3  DEV(K)= -1.14  PSTAR(K)=  .2423203  P(K)=  .5367057  W(K)=  .1836012 ",
      "FTERM= -2.134644E-02  FIRST DERIVATIVE SUM=  .2199019 ",
      "TERM1= -.1762988  TERM2= -.1789912  TERM3= -4.556706E-04 ",
      "         TERM4= -.3557456  SDS= -1.9407 ",
      "THETA=  .5133106  DELTA= -.1133106 ",
      "",
      "MLE ITERATION  2 ",
  };
  ASSERT_GT(lines.size(), 5 + first.size());
  EXPECT_EQ(Text(lines.begin() + 5, lines.begin() + 5 + first.size()), first);
  // in the second iteration too, item 4 shows the upper deviate of item 3
  auto item3 = std::find(lines.begin() + 5 + first.size(), lines.end(), "ITEM( 3 )    U(I)=  3 ");
  auto item4 = std::find(item3, lines.end(), "ITEM( 4 )    U(I)=  4 ");
  ASSERT_NE(item4, lines.end());
  const std::string dev3 = (item3 + 2)->substr(0, (item3 + 2)->find(" PSTAR(K)"));
  EXPECT_EQ((item4 + 2)->substr(0, (item4 + 2)->find(" PSTAR(K)")), "K=  4" + dev3.substr(5));
}

// Runs the procedure in process with the built-in items 1 to 4, `item5` for
// item 5 and the answers `u`.
struct Altered {
  int status;
  Text lines;
};

Altered RunAltered(const char* answer, const char* item5, const char* u) {
  irt::testing::ScriptedTerminal terminal({answer, "Y"});
  int status = irt::RunProgram("gradabil", terminal, [&](irt::Console& con) {
    irt::BuiltInData data{" .85,1.72,0.0,-1.720", " 1.0,1.20,.2,-1.5", " .90,2.1,1.1,-.70",
                          " 1.1,-.6,-.8,-1.2",    item5,                u};
    irt::Gradabil(con, data);
  });
  return {status, Lines(terminal.output)};
}

// The ends of the iterations: a change below .05 ends them and one of
// exactly .05 does not; the cap after ten; an item whose category is almost
// certain is left out, and when every item is, the change is 0 / 0.
TEST(Gradabil, EndsOfTheIterations) {
  struct Case {
    const char* name;
    const char* item5;
    const char* u;
    int status;
    std::size_t iterations;
    std::string last;
  };
  const char* const kItem5 = " 1.4,1.4,.7,-1.7";
  const Case cases[] = {
      // the first change is exactly -.05
      {"change of .05", " 1.4017,1.4,.7,-1.28148413", " 3,2,3,4,3", 0, 2,
       "THETA ESTIMATE=  .4500779 "},
      // one value further it is just below .05 in size
      {"change below .05", " 1.4017,1.4,.7,-1.2814839", " 3,2,3,4,3", 0, 1,
       "THETA ESTIMATE=  .45 "},
      // the top category on every item: the ability grows without end
      {"cap", kItem5, " 4,4,4,4,4", 0, 10, "THETA ESTIMATE=  13.93389 "},
      // the lowest category on every item, until each is almost certain
      {"every item left out", kItem5, " 1,1,1,1,1", 1, 9, "Overflow in module GRADABIL at address "},
      // a category that no item has: item 5 adds nothing, as if it were not there
      {"category 5", kItem5, " 3,2,3,4,5", 0, 2, "THETA ESTIMATE=  .6021873 "},
  };
  for (const Case& c : cases) {
    Altered run = RunAltered("N", c.item5, c.u);
    const Text& lines = run.lines;
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(Count(lines, "MLE ITERATION "), c.iterations) << c.name;
    EXPECT_EQ(Count(lines, "MAX CYCLES REACHED"), c.iterations == 10 ? 1u : 0u) << c.name;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(StartsWith(lines.back(), c.last)) << c.name << ": " << lines.back();
    if (c.iterations == 10) {
      EXPECT_EQ(lines[lines.size() - 2], "MAX CYCLES REACHED");
    }
  }
  EXPECT_EQ(Count(RunAltered("N", " 1.4017,1.4,.7,-1.28148413", " 3,2,3,4,3").lines,
                  "THETA=  .45  DELTA= -.05 "),
            1u);
}

// Traced: an item whose category is almost certain prints its lines but adds
// nothing; a deviate never computed shows 0; the lowest category shows the
// lower boundary 1 with weight 0; an answer of 5 matches no category.
TEST(Gradabil, TracedEdgeCases) {
  Text top = RunAltered("Y", " 1.4,1.4,.7,-1.7", " 4,4,4,4,4").lines;
  auto last = std::find(top.begin(), top.end(), "MLE ITERATION  10 ");
  ASSERT_NE(last, top.end());
  EXPECT_EQ(Text(last, last + 7),
            (Text{"MLE ITERATION  10 ", "ITEM( 1 )    U(I)=  4 ",
                  "K-1=  3  DEV(K-1)=  9.123695  P*(K-1)=  .999891  W(K-1)=  1.09005E-04 ",
                  "K=  4  DEV(K)=  0  PSTAR(K)=  0  P(K)=  .999891  W(K)=  0 ",
                  "FTERM=  1.090169E-04  FIRST DERIVATIVE SUM=  9.266436E-05 ",
                  "TERM1=  0  TERM2= -1.089931E-04  TERM3= -1.188468E-08 ",
                  "         TERM4= -1.09005E-04  SDS= -7.875613E-05 "}));
  // item 2 is left out: its three lines, then item 3
  EXPECT_TRUE(StartsWith(*(last + 8), "K-1=  3 ")) << *(last + 8);
  EXPECT_EQ(*(last + 10), "ITEM( 3 )    U(I)=  4 ");

  Text low = RunAltered("Y", " 1.4,1.4,.7,-1.7", " 3,1,3,4,5").lines;
  auto item2 = std::find(low.begin(), low.end(), "ITEM( 2 )    U(I)=  1 ");
  ASSERT_NE(item2, low.end());
  EXPECT_EQ(*(item2 + 1), "K-1=  0  DEV(K-1)=  .34  P*(K-1)=  1  W(K-1)=  0 ");
  EXPECT_EQ(Count(low, "ITEM( 5 )"), 0u);
  EXPECT_EQ(Count(low, "ITEM( 4 )"), Count(low, "MLE ITERATION "));
}

}  // namespace
