#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::Fields;
using irt::testing::RunLines;
using Text = std::vector<std::string>;

const char* const kDifficultyHeading =
    "   ITERATION           I        B(I)       DB(I)      DDB(I)";
const char* const kSlopeHeading = "   ITERATION           A          DA         DDA";

// One traced M-step: the rows of the difficulty steps and of the slope steps,
// and the estimates of the list that follows them (B(1..5), then A).
struct Step {
  std::vector<std::vector<double>> difficulty_rows, slope_rows;
  std::vector<double> estimates;
};

// The traced M-step of every cycle, from the headings that open it; its rows
// are made of "######.#####" fields.
std::vector<Step> Steps(const Text& lines) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] != kDifficultyHeading) continue;
    Step s;
    for (++at; lines.at(at) != ""; ++at) s.difficulty_rows.push_back(Fields(lines[at], 12));
    EXPECT_EQ(lines.at(++at), kSlopeHeading);
    for (++at; lines.at(at) != ""; ++at) s.slope_rows.push_back(Fields(lines[at], 12));
    EXPECT_EQ(lines.at(++at), "         I      B(I)");
    for (int i = 1; i <= 5; ++i) s.estimates.push_back(std::stod(lines.at(at + i).substr(10)));
    EXPECT_EQ(lines.at(at + 7), "         A");
    s.estimates.push_back(std::stod(lines.at(at + 8)));
    steps.push_back(s);
  }
  return steps;
}

// Rows of one loop: numbered from 1, each starting from the value the row
// before it reached (value - first / second), the last one the first whose
// step is below .0001 (or the 24th), ending at the value the list shows.
// Values print with five decimals, hence the tolerances.
void ExpectNewtonRows(const std::vector<std::vector<double>>& rows, int value_field,
                      double estimate) {
  ASSERT_FALSE(rows.empty());
  ASSERT_LE(rows.size(), 24u);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const auto& r = rows[n];
    EXPECT_EQ(r[0], n + 1.0);
    double value = r[value_field], step = r[value_field + 1] / r[value_field + 2];
    double next = n + 1 < rows.size() ? rows[n + 1][value_field] : estimate;
    EXPECT_NEAR(value - step, next, 2e-5) << "row " << n + 1;
    if (n + 1 < rows.size()) {
      EXPECT_GT(std::fabs(step), 1e-4 - 1e-6) << "row " << n + 1;
    } else if (rows.size() < 24) {
      EXPECT_LT(std::fabs(step), 1e-4 + 1e-6);
    }
  }
}

TEST(OneParameterNewton, TracesEveryStepOfEveryLoop) {
  auto lines = RunLines(PROGRAM_RASCHEM, "Y\n100\n");
  auto steps = Steps(lines);
  ASSERT_EQ(steps.size(), 46u);  // one pair of headings per cycle
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kSlopeHeading), 46);
  for (std::size_t c = 0; c < steps.size(); ++c) {
    SCOPED_TRACE("cycle " + std::to_string(c + 1));
    const Step& s = steps[c];
    // The items in order, each loop on its own rows.
    std::vector<std::vector<double>> item[6];
    int last = 0;
    for (const auto& row : s.difficulty_rows) {
      ASSERT_EQ(row.size(), 5u);
      int i = static_cast<int>(row[1]);
      ASSERT_GE(i, last);
      ASSERT_LE(i, 5);
      last = i;
      item[i].push_back(row);
    }
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE("item " + std::to_string(i));
      ExpectNewtonRows(item[i], 2, s.estimates[i - 1]);
    }
    for (const auto& row : s.slope_rows) ASSERT_EQ(row.size(), 4u);
    ExpectNewtonRows(s.slope_rows, 1, s.estimates[5]);
  }
  // In the last cycle item 3 is settled after one step; item 4 starts at 1.
  int rows_of_3 = 0;
  for (const auto& row : steps.back().difficulty_rows) rows_of_3 += row[1] == 3;
  EXPECT_EQ(rows_of_3, 1);
}

TEST(OneParameterNewton, FirstCycleTrace) {
  auto lines = RunLines(PROGRAM_RASCHEM, "y\n1\n");
  const Text expected{
      "CYCLE=  1 ",
      "",
      "   ITERATION           I        B(I)       DB(I)      DDB(I)",
      "     1.00000     1.00000    -2.49798   -20.66529   -80.22341",
      "     2.00000     1.00000    -2.75558    -1.77939   -66.67807",
      "     3.00000     1.00000    -2.78226    -0.01752   -65.36865",
      "     4.00000     1.00000    -2.78253    -0.00000   -65.35558",
      "     1.00000     2.00000    -0.89053   -16.13140  -181.56821",
      "     2.00000     2.00000    -0.97938    -0.21506  -176.67998",
      "     3.00000     2.00000    -0.98059    -0.00003  -176.61110",
      "     1.00000     3.00000    -0.21280     6.91553  -206.76471",
      "     2.00000     3.00000    -0.17935    -0.00973  -207.33542",
      "     1.00000     4.00000    -1.16920   -21.73194  -165.39922",
      "     2.00000     4.00000    -1.30059    -0.54321  -157.07303",
      "     3.00000     4.00000    -1.30405    -0.00038  -156.84947",
      "     1.00000     5.00000    -1.90096   -25.22413  -117.00697",
      "     2.00000     5.00000    -2.11654    -1.51908  -103.01546",
      "     3.00000     5.00000    -2.13128    -0.00688  -102.08270",
      "",
      "   ITERATION           A          DA         DDA",
      "     1.00000     1.00000   -43.83385 -1336.95239",
      "     2.00000     0.96721     1.28350 -1416.06763",
      "     3.00000     0.96812     0.00089 -1413.81311",
      "",
      "         I      B(I)",
  };
  auto begin = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_GE(lines.end() - begin, static_cast<long>(expected.size()));
  EXPECT_EQ(Text(begin, begin + expected.size()), expected);
}

}  // namespace
