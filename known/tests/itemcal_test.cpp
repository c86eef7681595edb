/*
 * Runs the ITEMCAL program with scripted answers and compares its whole console transcript, or
 * chosen lines of it, with expected text. Each line of input answers one prompt, in the order
 * trace all, trace MLE, iteration limit, and the transcript shows the answer echoed after its
 * question. The settings line reports a switch as 0 when on and -1 when off. Line indexes depend
 * on how many questions were asked and which traces are on, so a change in either shifts every
 * later index.
 */
#include <gtest/gtest.h>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Crlf;
using irt::testing::Join;
using irt::testing::Lines;

// For runs that answer N to both questions; a run with other answers has to spell out its own
// opening lines.
const std::vector<std::string> kQuestions = {
    "TRACE ALL? Y/N ? N",
    "TRACE MLE? Y/N ? N",
};

// The three iterations on the built-in groups end by the tolerance test.
const std::vector<std::string> kReport = {
    "INTERCEPT=  .4283234   SLOPE=  .7625168 ",
    "DIFFICULTY= -.5617232        DISCRIMINATION=  .7625168 ",
    "CHI-SQUARE=  2.565771   D.F.=  8 ",
};

// The limit of 10 is not reached, so the cap message must be absent. The report can be checked by
// hand: difficulty is -intercept / slope = -.4283234 / .7625168 = -.5617232, and discrimination
// repeats the slope.
TEST(Itemcal, ConvergesAfterThreeIterations) {
  auto t = irt::testing::Run(PROGRAM_ITEMCAL, "N\nN\n10\n");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.output, Crlf(Join(Join(kQuestions,
                                     {
                                         "ENTER NUMBER OF ITERATIONS TO DO ? 10",
                                         " ALL   MLE   MAX STAGES",
                                         "  -1    -1       10 ",
                                         "",
                                         "ITERATION=  1 ",
                                         "",
                                         "ITERATION=  2 ",
                                         "",
                                         "ITERATION=  3 ",
                                     }),
                                kReport)));
}

// Each value is the previous one plus its change: the slope starts at 1, and 1 - .3573874 =
// .6426126. Changes near .1 in iteration 2 let the loop go on, while those of iteration 3, at most
// about .016, end it. The lower case "no" counts as a no.
TEST(Itemcal, TracesTheResultOfEachIteration) {
  auto t = irt::testing::Run(PROGRAM_ITEMCAL, "no\nY\n20\n");
  EXPECT_EQ(t.output, Crlf(Join({"TRACE ALL? Y/N ? no",
                                 "TRACE MLE? Y/N ? Y",
                                 "ENTER NUMBER OF ITERATIONS TO DO ? 20",
                                 " ALL   MLE   MAX STAGES",
                                 "  -1     0       20 ",
                                 "",
                                 "ITERATION=  1 ",
                                 "NIT=  1 INTERCEPT=  .536504    CHANGE=  .536504 ",
                                 "        SLOPE=  .6426126       CHANGE= -.3573874 ",
                                 "",
                                 "",
                                 "ITERATION=  2 ",
                                 "NIT=  2 INTERCEPT=  .4356415   CHANGE= -.1008625 ",
                                 "        SLOPE=  .7465861       CHANGE=  .1039736 ",
                                 "",
                                 "",
                                 "ITERATION=  3 ",
                                 "NIT=  3 INTERCEPT=  .4283234   CHANGE= -7.318063E-03 ",
                                 "        SLOPE=  .7625168       CHANGE=  1.593067E-02 ",
                                 ""},
                                kReport)));
}

// No iteration banner appears, and the report shows intercept 0 and slope 1 untouched. Chi-square
// stays 0 because no pass over the groups has added to it.
TEST(Itemcal, LimitBelowOneReportsTheStartValues) {
  auto t = irt::testing::Run(PROGRAM_ITEMCAL, "N\nN\n0\n");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.output, Crlf(Join(kQuestions, {
                                                "ENTER NUMBER OF ITERATIONS TO DO ? 0",
                                                " ALL   MLE   MAX STAGES",
                                                "  -1    -1       0 ",
                                                "REACHED MAXIMUM NUMBER OF ITERATIONS",
                                                "INTERCEPT=  0          SLOPE=  1 ",
                                                "DIFFICULTY=  0               DISCRIMINATION=  1 ",
                                                "CHI-SQUARE=  0          D.F.=  8 ",
                                            })));
}

// The limit is kept as typed, not rounded: iterations 1 and 2 are within 2.5 and 3 is not. The
// loop therefore stops one iteration short of convergence, with the cap message and the values
// that the traced run shows after iteration 2.
TEST(Itemcal, FractionalLimitAllowsTwoIterations) {
  auto lines = Lines(irt::testing::Run(PROGRAM_ITEMCAL, "N\nN\n2.5\n").output);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[4], "  -1    -1       2.5 ");
  EXPECT_EQ(lines[8], "ITERATION=  2 ");
  EXPECT_EQ(lines[9], "REACHED MAXIMUM NUMBER OF ITERATIONS");
  EXPECT_EQ(lines[10], "INTERCEPT=  .4356415   SLOPE=  .7465861 ");
  EXPECT_EQ(lines[12], "CHI-SQUARE=  12.87017   D.F.=  8 ");
}

// A longer word such as "YES" or an empty line is a no, while either case of the single letter is
// a yes, even after a leading blank.
TEST(Itemcal, OnlyExactYesAnswersSwitchTracesOn) {
  for (const char* no : {"YES\nyes\n", "\n\n", "n\nyES\n"}) {
    // The joined string is a temporary that lives to the end of this statement, so the pointer
    // from c_str() stays valid throughout the run.
    auto lines = Lines(irt::testing::Run(PROGRAM_ITEMCAL, (std::string(no) + "10\n").c_str()).output);
    ASSERT_GE(lines.size(), 5u) << no;
    EXPECT_EQ(lines[4], "  -1    -1       10 ") << no;
  }
  // One answer comes before the limit here, against two above, because a yes to the first question
  // turns on both switches.
  for (const char* yes : {"y\n", "Y\n", " Y\n"}) {
    auto lines = Lines(irt::testing::Run(PROGRAM_ITEMCAL, (std::string(yes) + "1\n").c_str()).output);
    ASSERT_GE(lines.size(), 4u) << yes;
    // the MLE question is skipped
    EXPECT_EQ(lines[1], "ENTER NUMBER OF ITERATIONS TO DO ? 1") << yes;
    EXPECT_EQ(lines[3], "   0     0       1 ") << yes;
  }
}

TEST(Itemcal, FullTraceOfOneIteration) {
  auto lines = Lines(irt::testing::Run(PROGRAM_ITEMCAL, "y\n1\n").output);
  // settings, banner, ten groups of six lines, the denominator, the result lines
  ASSERT_EQ(lines.size(), 2u + 2u + 2u + 60u + 1u + 3u + 1u + 3u);
  // Worked from intercept 0 and slope 1 at X = -4: P HAT = 1 / (1 + e^4) = .01798621, W = P HAT *
  // (1 - P HAT) = .01766271, and V = (.06 - .01798621) / W, about 2.3787.
  EXPECT_EQ(lines[6], "X( 1 )= -4      PI=  .06     P HAT =  1.798621E-02 ");
  EXPECT_EQ(lines[7], "                W=  1.766271E-02       V=  2.378672 ");
  // The groups fill indexes 6 to 65, six lines for each of ten, which puts the denominator at 66.
  EXPECT_EQ(lines[66], "    DENOMINATOR=  31978.28 ");
  EXPECT_EQ(lines[67], "NIT=  1 INTERCEPT=  .536504    CHANGE=  .536504 ");
  EXPECT_EQ(lines[70], "REACHED MAXIMUM NUMBER OF ITERATIONS");
}

// A refused answer repeats only its own question; the trace answers already given are kept.
TEST(Itemcal, RefusedLimitIsAskedAgain) {
  auto lines = Lines(irt::testing::Run(PROGRAM_ITEMCAL, "N\nN\nabc\n1\n").output);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "ENTER NUMBER OF ITERATIONS TO DO ? abc");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Redo from start");
  EXPECT_EQ(lines[5], "ENTER NUMBER OF ITERATIONS TO DO ? 1");
}

// The single answer serves the first question, so input runs out at the second, whose prompt is
// printed with nothing echoed after it.
TEST(Itemcal, EndOfInputEndsWithAnErrorReport) {
  auto t = irt::testing::Run(PROGRAM_ITEMCAL, "N\n");
  EXPECT_EQ(t.status, 1);
  auto lines = Lines(t.output);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "TRACE MLE? Y/N ? ");
  // Only the start of the line is compared, which leaves the address itself free to vary.
  EXPECT_EQ(lines[2].rfind("Input past end of file in module ITEMCAL  at address ", 0), 0u);
  auto closed = irt::testing::Run(PROGRAM_ITEMCAL, nullptr);
  EXPECT_EQ(closed.status, 1);
}

}  // namespace
