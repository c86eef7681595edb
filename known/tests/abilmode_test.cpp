#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Crlf;
using irt::testing::IsStopLine;
using irt::testing::RunLines;
using irt::testing::ValueAfter;

// With the BME trace alone each iteration shows its banners and its two
// change lines; the printed change has the sign opposite to the move.
TEST(Abilmode, TwoIterationsToTheMode) {
  auto lines = RunLines(PROGRAM_ABILMODE, "N\nY\n20\n");
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_TRUE(IsStopLine(lines[18], "ABILMODE")) << lines[18];
  lines.pop_back();
  EXPECT_EQ(Crlf(lines), Crlf({
                             "TRACE ALL? Y/N ? N",
                             "TRACE BME? Y/N ? Y",
                             "ENTER MAXIMUM NUMBER OF ITERATIONS TO DO ? 20",
                             "ALL  MLE  MAX ITERATIONS",
                             " -1   0       20 ",
                             "",
                             "ITERATION=  1 ",
                             "ITERATION=  1 ",
                             "    CHANGE IN THETA= .418949 ",
                             "THETA=-.418949     CHANGE =  .418949 ",
                             "",
                             "ITERATION=  2 ",
                             "ITERATION=  2 ",
                             "    CHANGE IN THETA=-8.493574E-03 ",
                             "THETA=-.4104555    CHANGE = -8.493574E-03 ",
                             "ESTIMATED ABILITY= -.4104555 ",
                             "",
                             "",
                         }));
  EXPECT_NEAR(ValueAfter(lines[8], "CHANGE IN THETA="), .4189, 5e-5);
  EXPECT_NEAR(ValueAfter(lines[9], "THETA="), -.4189, 5e-5);
  EXPECT_NEAR(ValueAfter(lines[13], "CHANGE IN THETA="), -.0085, 5e-5);
  EXPECT_NEAR(ValueAfter(lines[15], "ESTIMATED ABILITY= "), -.4105, 5e-5);
}

// The full trace: an item block per item, then the sums after the prior's
// terms are added.
TEST(Abilmode, FullTraceAddsThePriorTerms) {
  auto lines = RunLines(PROGRAM_ABILMODE, "Y\n20\n");
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[1], "ENTER MAXIMUM NUMBER OF ITERATIONS TO DO ? 20");
  EXPECT_EQ(lines[3], "  0   0       20 ");
  EXPECT_EQ(Crlf({lines.begin() + 7, lines.begin() + 13}),
            Crlf({
                "         ITEM=  1 ",
                "    DIFFICULTY= -3.283     DISCRIMINATION=  .849   THETA =  0 ",
                "    UIJ=  1        DEV=  2.787267 P HAT =  .9419839 ",
                "    WIJ=  5.465025E-02  VIJ=  5.801612E-02 ",
                "    NUMERATOR SUM=  4.925568E-02       DENOMINATOR SUM =  3.939195E-02 ",
                "",
            }));
  EXPECT_EQ(lines[35], "    NUMERATOR SUM= -.6210175           DENOMINATOR SUM =  .4823222 ");
  EXPECT_EQ(lines[37], "    AFTER ADDING PRIOR TERMS");
  EXPECT_EQ(lines[38], "    NUMERATOR SUM= -.6210175           DENOMINATOR SUM = -1.482322 ");
  EXPECT_NEAR(ValueAfter(lines[38], "NUMERATOR SUM= "), -.6210, 5e-5);
  EXPECT_NEAR(ValueAfter(lines[38], "DENOMINATOR SUM = "), -1.4823, 5e-5);
  EXPECT_EQ(lines[39], "");
  EXPECT_EQ(lines[40], "    CHANGE IN THETA= .418949 ");
  // the blocks of the second iteration show the ability it starts from
  EXPECT_EQ(lines[46], "    DIFFICULTY= -3.283     DISCRIMINATION=  .849   THETA = -.418949 ");
  EXPECT_EQ(lines[76], "    NUMERATOR SUM=  1.310581E-02       DENOMINATOR SUM = -1.543026 ");
  EXPECT_EQ(lines[80], "ESTIMATED ABILITY= -.4104555 ");
}

// The cap: reached before convergence it prints its message and the ability
// reached; a loop that converges in its last allowed iteration does not.
TEST(Abilmode, CapOnTheIterations) {
  struct Case {
    const char* cap;
    const char* settings;
    std::vector<std::string> after_settings;  // up to the result line
  };
  const Case cases[] = {
      {"1", " -1  -1       1 ",
       {"", "ITERATION=  1 ", "ITERATION=  1 ", " REACHED MAX ITERATIONS",
        "ESTIMATED ABILITY= -.418949 "}},
      {"0", " -1  -1       0 ", {" REACHED MAX ITERATIONS", "ESTIMATED ABILITY=  0 "}},
      {"-2", " -1  -1      -2 ", {" REACHED MAX ITERATIONS", "ESTIMATED ABILITY=  0 "}},
      {"2", " -1  -1       2 ",
       {"", "ITERATION=  1 ", "ITERATION=  1 ", "", "ITERATION=  2 ", "ITERATION=  2 ",
        "ESTIMATED ABILITY= -.4104555 "}},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_ABILMODE, std::string("N\nN\n") + c.cap + "\n");
    ASSERT_EQ(lines.size(), 5 + c.after_settings.size() + 3) << c.cap;
    EXPECT_EQ(lines[4], c.settings) << c.cap;
    std::vector<std::string> got(lines.begin() + 5, lines.end() - 3);
    EXPECT_EQ(Crlf(got), Crlf(c.after_settings)) << c.cap;
  }
}

// Only an exact "Y" is yes: "y" leaves a switch off.
TEST(Abilmode, OnlyExactYesSwitchesTracesOn) {
  struct Case {
    const char* answers;
    const char* second_line;
    std::size_t settings_at;
    const char* settings;
    std::size_t lines;  // the full trace has 84, the change lines alone 19
  };
  const Case cases[] = {
      {"Y\n2\n", "ENTER MAXIMUM NUMBER OF ITERATIONS TO DO ? 2", 3, "  0   0       2 ", 84},
      {"y\nY\n2\n", "TRACE BME? Y/N ? Y", 4, " -1   0       2 ", 19},
      {"y\ny\n2\n", "TRACE BME? Y/N ? y", 4, " -1  -1       2 ", 15},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_ABILMODE, c.answers);
    ASSERT_EQ(lines.size(), c.lines) << c.answers;
    EXPECT_EQ(lines[1], c.second_line) << c.answers;
    EXPECT_EQ(lines[c.settings_at], c.settings) << c.answers;
  }
}

}  // namespace
