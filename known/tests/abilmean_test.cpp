#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::ExpectStopReport;
using irt::testing::RunLines;
using irt::testing::ValueAfter;

// With both traces off: the settings line, the screen clear (a redirected
// run keeps the settings on the page), an empty line, the estimate, and the
// stop report with its two empty lines.
TEST(Abilmean, TracesOffPrintsTheEstimateAndStops) {
  auto lines = RunLines(PROGRAM_ABILMEAN, "N\nN\n");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "TRACE ALL? Y/N ? N");
  EXPECT_EQ(lines[1], "TRACE L AND SUMS? Y/N ? N");
  EXPECT_EQ(lines[2], "TRACE: ALL    L AND SUMS");
  EXPECT_EQ(lines[3], "      -1      -1 ");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "ESTIMATED THETA= -.3832978 ");
  ExpectStopReport(lines, "ABILMEAN");  // lines 6 to 8
}

// "Y" and "y" both count as yes for either question; a yes to the first
// switches both traces on and skips the second question.
TEST(Abilmean, YesAnswersSetTheSwitches) {
  struct Case {
    const char* answers;
    const char* second_question;  // nullptr when it is skipped
    const char* settings;
    std::size_t lines;
  };
  const Case cases[] = {
      {"Y\n", nullptr, "       0       0 ", 108},
      {"y\n", nullptr, "       0       0 ", 108},
      {"N\nY\n", "TRACE L AND SUMS? Y/N ? Y", "      -1       0 ", 29},
      {"YES\ny\n", "TRACE L AND SUMS? Y/N ? y", "      -1       0 ", 29},
      {"\nyes\n", "TRACE L AND SUMS? Y/N ? yes", "      -1      -1 ", 9},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_ABILMEAN, c.answers);
    ASSERT_EQ(lines.size(), c.lines) << c.answers;
    std::size_t settings = 2;
    if (c.second_question == nullptr) {
      settings = 1;
      EXPECT_EQ(lines[1], "TRACE: ALL    L AND SUMS") << c.answers;
    } else {
      EXPECT_EQ(lines[1], c.second_question) << c.answers;
    }
    EXPECT_EQ(lines[settings + 1], c.settings) << c.answers;
  }
}

// A value stated to the digits of `text` agrees with `value` when it lies
// within half a unit of its last digit.
void ExpectRoundsTo(double value, const std::string& text) {
  std::size_t decimals = text.size() - text.find('.') - 1;
  EXPECT_NEAR(value, std::stod(text), 0.5 * std::pow(10.0, -static_cast<double>(decimals)))
      << text;
}

// The likelihood at each grid point, the running sums and the estimate.
TEST(Abilmean, LikelihoodsSumsAndEstimate) {
  auto lines = RunLines(PROGRAM_ABILMEAN, "N\nY\n");
  ASSERT_EQ(lines.size(), 29u);
  const char* likelihoods[] = {".003004", ".01113",  ".02649",  ".03837",   ".03404",
                               ".01969",  ".008253", ".002806", ".0008457", ".0002392"};
  for (int k = 0; k < 10; ++k) {
    const std::string& line = lines[4 + k];
    EXPECT_EQ(line.rfind("K= ", 0), 0u) << line;
    EXPECT_EQ(ValueAfter(line, "K= "), k + 1);
    ExpectRoundsTo(ValueAfter(line, "L(X)= "), likelihoods[k]);
  }
  EXPECT_EQ(lines[4], "K=  1    L(X)=  3.00366E-03 ");
  EXPECT_EQ(lines[13], "K=  10   L(X)=  2.391508E-04 ");

  const std::string& last = lines[23];
  EXPECT_EQ(last, "K=  10   SUM NUMERATOR= -9.571826E-03  SUM DENOMINATOR=  2.497229E-02 ");
  ExpectRoundsTo(ValueAfter(last, "SUM NUMERATOR= "), "-.009572");
  ExpectRoundsTo(ValueAfter(last, "SUM DENOMINATOR= "), ".02497");
  EXPECT_EQ(lines[14], "K=  1    SUM NUMERATOR= -1.429742E-06  SUM DENOMINATOR=  3.574355E-07 ");
  ExpectRoundsTo(ValueAfter(lines[25], "ESTIMATED THETA= "), "-.3833");
}

// The full trace: five item lines per point, then its likelihood line; three
// lines per point in the sums, then its sum line.
TEST(Abilmean, FullTraceLines) {
  auto lines = RunLines(PROGRAM_ABILMEAN, "Y\n");
  ASSERT_EQ(lines.size(), 108u);
  // point 1: the first item answered right, the second wrong (P= shows Q);
  // a value below .1 takes the exponential form
  EXPECT_EQ(lines[3], "    K=  1  I=  1 U=  1  P=  .3523483      L(X)=  .3523483 ");
  EXPECT_EQ(lines[4], "    K=  1  I=  2 U=  0  P=  .8842916      L(X)=  .3115786 ");
  EXPECT_EQ(lines[5], "    K=  1  I=  3 U=  1  P=  3.797728E-02  L(X)=  1.183291E-02 ");
  EXPECT_EQ(lines[8], "K=  1    L(X)=  3.00366E-03 ");
  EXPECT_EQ(lines[61], "    K=  10 I=  5 U=  1  P=  .9933492      L(X)=  2.391508E-04 ");
  EXPECT_EQ(lines[62], "K=  10   L(X)=  2.391508E-04 ");
  EXPECT_EQ(lines[63], "K=  1 ");
  EXPECT_EQ(lines[64], "    LXK(K)=  3.00366E-03     AK(K)=  .000119     X(K)= -4 ");
  EXPECT_EQ(lines[65], "    LA=  3.574355E-07   XLA= -1.429742E-06 ");
  EXPECT_EQ(lines[66], "K=  1    SUM NUMERATOR= -1.429742E-06  SUM DENOMINATOR=  3.574355E-07 ");
  EXPECT_EQ(lines[101], "    LA=  2.845894E-08   XLA=  1.138358E-07 ");
  EXPECT_EQ(lines[102], "K=  10   SUM NUMERATOR= -9.571826E-03  SUM DENOMINATOR=  2.497229E-02 ");
  EXPECT_EQ(lines[104], "ESTIMATED THETA= -.3832978 ");
}

}  // namespace
