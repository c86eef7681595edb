#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/tests/transcript.h"
#include "sampler/simulated_responses.h"

namespace {

using irt::testing::Lines;
using irt::testing::WorkFolder;

struct Summary {
  double correlation, bias, within_two_sd;
};

// The posterior means and standard deviations of one parameter per item
// from a column file of `recordings` recordings of `items` lines, against
// the true values.
Summary Recover(const std::string& column, int recordings, const std::vector<double>& truth) {
  const int items = static_cast<int>(truth.size());
  std::vector<std::string> lines = Lines(column);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(recordings) * items);
  std::vector<double> sum(items), squares(items);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    double v = std::strtod(lines[k].c_str(), nullptr);
    sum[k % items] += v;
    squares[k % items] += v * v;
  }
  std::vector<double> mean(items), sd(items);
  for (int i = 0; i < items; ++i) {
    mean[i] = sum[i] / recordings;
    sd[i] = std::sqrt(squares[i] / recordings - mean[i] * mean[i]);
  }
  double mt = 0, mm = 0;
  for (int i = 0; i < items; ++i) {
    mt += truth[i] / items;
    mm += mean[i] / items;
  }
  double stt = 0, smm = 0, stm = 0;
  int within = 0;
  for (int i = 0; i < items; ++i) {
    stt += (truth[i] - mt) * (truth[i] - mt);
    smm += (mean[i] - mm) * (mean[i] - mm);
    stm += (truth[i] - mt) * (mean[i] - mm);
    within += std::fabs(mean[i] - truth[i]) <= 2 * sd[i];
  }
  return {stm / std::sqrt(stt * smm), mm - mt, static_cast<double>(within) / items};
}

// 500 examinees by 20 items simulated from known slopes and thresholds,
// recorded from iteration 501 every second iteration, 1000 times: the
// posterior means of the chain recover the parameters that made the data.
TEST(Chaincal, RecoversTheParametersOfSimulatedResponses) {
  const int examinees = 500, items = 20, recordings = 1000;
  auto simulated = irt::testing::SimulateResponses(examinees, items, 20270101);
  WorkFolder folder;
  folder.Put("IRPB.DAT", simulated.responses);
  auto run = folder.Run(PROGRAM_CHAINCAL, "RECOVERY\n500\n20\n314159\n501\n2\n1000\n");
  ASSERT_EQ(run.status, 0);
  Summary slopes = Recover(folder.Contents("AVECT.COL"), recordings, simulated.a);
  Summary thresholds = Recover(folder.Contents("GVECT.COL"), recordings, simulated.g);
  EXPECT_GT(slopes.correlation, .85);
  EXPECT_GT(thresholds.correlation, .95);
  EXPECT_LT(std::fabs(slopes.bias), .1);
  EXPECT_LT(std::fabs(thresholds.bias), .1);
  EXPECT_GE(slopes.within_two_sd, .8);
  EXPECT_GE(thresholds.within_two_sd, .8);
}

}  // namespace
