#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Crlf;
using irt::testing::ExpectStopReport;
using irt::testing::Find;
using irt::testing::Lines;
using irt::testing::RunLines;

// Each model from the built-in answers: the iteration in which the loop ends,
// the estimate (to the four decimals stated for it) and whether the cap ended
// the loop.
TEST(Abilmax, EachModelReachesItsEstimate) {
  struct Case {
    const char* cap;
    const char* model;
    int last_iteration;
    double estimate;
    bool capped;
  };
  const Case cases[] = {
      {"20", "1", 3, .5949, false},   {"20", "2", 2, .4491, false},
      {"20", "3", 4, -.5273, false},  {"3", "3", 3, -.4893, true},
      {"20", "0", 2, .4491, false},   {"20", "4", 2, .4491, false},
      {"20", "2.5", 2, .4491, false}, {"2.5", "1", 2, .594258, true},
  };
  for (const Case& c : cases) {
    std::string answers = std::string("N\nN\n") + c.cap + "\n" + c.model + "\n";
    auto lines = RunLines(PROGRAM_ABILMAX, answers);
    std::string last = "ITERATION=  " + std::to_string(c.last_iteration) + " ";
    std::string next = "ITERATION=  " + std::to_string(c.last_iteration + 1) + " ";
    std::size_t at = Find(lines, {last});
    ASSERT_LT(at, lines.size()) << answers;
    EXPECT_EQ(lines[at + 1], last) << answers;  // the banner is printed twice
    EXPECT_EQ(Find(lines, {next}), lines.size()) << answers;
    std::size_t result = at + 2;
    if (c.capped) {
      EXPECT_EQ(lines[result++], " REACHED MAX ITERATIONS") << answers;
    }
    ASSERT_LT(result, lines.size()) << answers;
    const std::string label = "ESTIMATED ABILITY= ";
    ASSERT_EQ(lines[result].rfind(label, 0), 0u) << lines[result];
    EXPECT_NEAR(std::stod(lines[result].substr(label.size())), c.estimate, 5e-5) << answers;
    // the stop report after the result line
    ASSERT_EQ(lines.size(), result + 1 + 3) << answers;
    ExpectStopReport(lines, "ABILMAX");
  }
}

// The whole run of the three-parameter model capped at three iterations, with
// the change lines on: the third change is still too large.
TEST(Abilmax, CapEndsTheThreeParameterRun) {
  auto t = irt::testing::Run(PROGRAM_ABILMAX, "N\nY\n3\n3\n");
  EXPECT_EQ(t.status, 0);
  auto lines = Lines(t.output);
  ASSERT_EQ(lines.size(), 26u);
  lines.pop_back();  // the STOP line, whose place is checked elsewhere
  EXPECT_EQ(Crlf(lines), Crlf({
                             "TRACE ALL? Y/N ? N",
                             "TRACE MLE? Y/N ? Y",
                             "ENTER NUMBER OF ITERATIONS TO DO ? 3",
                             "ENTER NUMBER OF PARAMETERS IN ICC MODEL ? 3",
                             "ALL  MLE  MAX ITERATIONS  ICC MODEL",
                             " -1   0       3             3 ",
                             "",
                             "ITERATION=  1 ",
                             "ITERATION=  1 ",
                             "    CHANGE IN THETA= -.2887456 ",
                             "THETA= -.2887456   CHANGE = -.2887456 ",
                             "",
                             "ITERATION=  2 ",
                             "ITERATION=  2 ",
                             "    CHANGE IN THETA= -.1314712 ",
                             "THETA= -.4202168   CHANGE = -.1314712 ",
                             "",
                             "ITERATION=  3 ",
                             "ITERATION=  3 ",
                             "    CHANGE IN THETA= -6.909285E-02 ",
                             "THETA= -.4893097   CHANGE = -6.909285E-02 ",
                             " REACHED MAX ITERATIONS",
                             "ESTIMATED ABILITY= -.4893097 ",
                             "",
                             "",
                         }));
}

// A cap of 0 runs no iteration and reports the start value.
TEST(Abilmax, CapOfZeroReportsTheStartValue) {
  auto lines = RunLines(PROGRAM_ABILMAX, "N\nN\n0\n2\n");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[5], " -1  -1       0             2 ");
  EXPECT_EQ(lines[6], " REACHED MAX ITERATIONS");
  EXPECT_EQ(lines[7], "ESTIMATED ABILITY=  0 ");
  ASSERT_EQ(lines.size(), 8u + 3);
  ExpectStopReport(lines, "ABILMAX");
}

// Only an exact "Y" is yes; a yes to the first question switches both traces
// on and skips the second.
TEST(Abilmax, OnlyExactYesSwitchesTracesOn) {
  struct Case {
    const char* answers;
    const char* settings;
    std::size_t change_lines;  // "CHANGE IN THETA= " lines in two iterations
    std::size_t item_blocks;   // "ITEM= " lines
  };
  const Case cases[] = {
      {"Y\n20\n2\n", "  0   0       20            2 ", 2, 20},
      {"N\nY\n20\n2\n", " -1   0       20            2 ", 2, 0},
      {"y\ny\n20\n2\n", " -1  -1       20            2 ", 0, 0},
      {"YES\nN\n20\n2\n", " -1  -1       20            2 ", 0, 0},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_ABILMAX, c.answers);
    bool skipped = c.answers[0] == 'Y' && c.answers[1] == '\n';
    std::size_t settings = skipped ? 3 : 4;
    ASSERT_GT(lines.size(), settings + 1) << c.answers;
    EXPECT_EQ(lines[1].rfind(skipped ? "ENTER NUMBER" : "TRACE MLE? Y/N ? ", 0), 0u) << c.answers;
    EXPECT_EQ(lines[settings], "ALL  MLE  MAX ITERATIONS  ICC MODEL") << c.answers;
    EXPECT_EQ(lines[settings + 1], c.settings) << c.answers;
    std::size_t changes = 0, items = 0;
    for (const auto& line : lines) {
      changes += line.rfind("    CHANGE IN THETA= ", 0) == 0;
      items += line.find("ITEM= ") != std::string::npos;
    }
    EXPECT_EQ(changes, c.change_lines) << c.answers;
    EXPECT_EQ(items, c.item_blocks) << c.answers;
  }
}

// One-parameter model: the first change is printed as computed and held at
// .5 for the update; in the second iteration the deviate of item 10,
// -.49 + .5 in single precision, takes the exponential form and pushes
// TAB(35) onto a new line.
TEST(Abilmax, OneParameterFullTrace) {
  auto lines = RunLines(PROGRAM_ABILMAX, "Y\n20\n1\n");
  ASSERT_EQ(lines.size(), 205u);
  EXPECT_EQ(lines[8], "         ITEM=  1 ");
  EXPECT_EQ(lines[9], "    INTERCEPT=  .489         SLOPE=  1           THETA= 0 ");
  EXPECT_EQ(lines[10], "    UIJ=  1        DEV=  .489     P HAT=  .6198708 ");
  EXPECT_EQ(lines[11], "    WIJ=  .235631       VIJ=  .3801292 ");
  EXPECT_EQ(lines[12], "    NUMERATOR SUM=  .3801292           DENOMINATOR SUM =  .235631 ");
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[66], "    NUMERATOR SUM=  1.300043           DENOMINATOR SUM =  2.210766 ");
  EXPECT_EQ(lines[68], "    CHANGE IN THETA=  .5880511 ");
  EXPECT_EQ(lines[69], "THETA=  .5         CHANGE =  .5 ");
  EXPECT_EQ(lines[127], "         ITEM=  10 ");
  EXPECT_EQ(lines[128], "    INTERCEPT= -.49          SLOPE=  1           THETA= .5 ");
  EXPECT_EQ(lines[129], "    UIJ=  1        DEV=  9.99999E-03 ");
  EXPECT_EQ(lines[130], "                                  P HAT=  .5025 ");
  EXPECT_EQ(lines[131], "    WIJ=  .2499938      VIJ=  .4975 ");
  EXPECT_EQ(lines[135], "THETA=  .594258    CHANGE =  9.425793E-02 ");
  EXPECT_EQ(lines[201], "ESTIMATED ABILITY=  .5949277 ");
}

// Three-parameter model: the block of one item has its own six lines.
TEST(Abilmax, ThreeParameterItemBlock) {
  auto lines = RunLines(PROGRAM_ABILMAX, "Y\n1\n3\n");
  ASSERT_GE(lines.size(), 80u);
  const std::vector<std::string> item1 = {
      "         ITEM=  1 ",
      "    C=  .15   INTERCEPT=  .489         SLOPE=  .997        THETA= 0 ",
      "    UIJ=  1        DEV=  .489 ",
      "    P HAT=  .6198708    PT=  .6768902       PSP=  .9157628 ",
      "    WIJ=  .2187099      VIJ=  .3231098 ",
      "    NUMERATOR SUM=  .2950042           DENOMINATOR SUM =  .1823159 ",
      "",
  };
  EXPECT_EQ(Crlf({lines.begin() + 8, lines.begin() + 15}), Crlf(item1));
  EXPECT_EQ(lines[76], "    NUMERATOR SUM= -.7852176           DENOMINATOR SUM =  2.719409 ");
  EXPECT_EQ(lines[78], "    CHANGE IN THETA= -.2887456 ");
  EXPECT_EQ(lines[80], " REACHED MAX ITERATIONS");
}

// Every model number but 1 and 3 runs the two-parameter model: the full
// traces differ only in the answer and the settings line.
TEST(Abilmax, OtherModelNumbersRunTheTwoParameterModel) {
  auto two = RunLines(PROGRAM_ABILMAX, "Y\n20\n2\n");
  ASSERT_EQ(two.size(), 140u);
  struct Case {
    const char* model;
    const char* printed;  // at TAB(28) of the settings line
  };
  const Case cases[] = {{"0", " 0 "}, {"4", " 4 "}, {"2.5", " 2.5 "}, {"-3", "-3 "}};
  for (const Case& c : cases) {
    auto other = RunLines(PROGRAM_ABILMAX, std::string("Y\n20\n") + c.model + "\n");
    ASSERT_EQ(other.size(), two.size()) << c.model;
    EXPECT_EQ(other[2], std::string("ENTER NUMBER OF PARAMETERS IN ICC MODEL ? ") + c.model);
    EXPECT_EQ(other[4].substr(0, 27), two[4].substr(0, 27)) << c.model;
    EXPECT_EQ(other[4].substr(27), c.printed) << c.model;
    for (std::size_t i = 5; i + 1 < two.size(); ++i) EXPECT_EQ(other[i], two[i]) << c.model << i;
  }
}

}  // namespace
