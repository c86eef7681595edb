// The response simulator run as a program: what it refuses, a full disk, the
// bytes it writes; and chaincal's step-by-step build, which must leave the
// same result files as the program itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tests/transcript.h"
#include "sampler/simulated_responses.h"

namespace {

using irt::testing::RunWithin;
using irt::testing::WorkFolder;

const std::string kUsage = "usage: chaincal_responses EXAMINEES ITEMS SEED\n";

irt::testing::Transcript Simulate(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{PROGRAM_CHAINCAL_RESPONSES};
  command.insert(command.end(), arguments.begin(), arguments.end());
  auto run = RunWithin(command, "", 30);
  EXPECT_FALSE(run.timed_out);
  return run;
}

TEST(ChaincalResponses, RefusesWhatIsNotACountOrASeed) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"10", "10"},
      {"10", "10", "1", "1"},
      {"abc", "10", "1"},
      {"-1", "10", "1"},
      {"+5", "10", "1"},
      {"1e3", "10", "1"},
      {"0x10", "10", "1"},
      {"", "10", "1"},
      {" 5", "10", "1"},
      {"5 ", "10", "1"},
      {"2147483648", "10", "1"},
      {"10", "0", "1"},
      {"10", "2147483648", "1"},
      {"10", "4.5", "1"},
      {"10", "10", "-1"},
      {"10", "10", "+1"},
      {"10", "10", "18446744073709551616"},
      {"10", "10", "99999999999999999999999"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const auto& a : arguments) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    auto run = Simulate(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, kUsage);
    EXPECT_EQ(run.output, "");
  }
}

// Small files as the simulator has always written them, at the edges of the
// counts and of the seed.
TEST(ChaincalResponses, WritesTheSameBytesForTheSameArguments) {
  struct Case {
    std::vector<std::string> arguments;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {{"0", "4", "7"}, ""},
      {{"3", "5", "1"}, "0 1 0 0 0\r\n1 1 1 1 1\r\n0 0 0 0 0\r\n"},
      {{"2", "4", "18446744073709551615"}, "0 0 0 0\r\n1 1 0 1\r\n"},
      {{"4", "1", "2027"}, "0\r\n0\r\n0\r\n0\r\n"},
      {{"5", "12", "002027"},
       "1 0 0 0 0 0 0 0 0 1 1 0\r\n"
       "1 0 0 1 1 1 1 1 1 1 1 0\r\n"
       "0 1 0 1 1 0 0 1 1 0 1 0\r\n"
       "1 1 0 1 1 0 1 1 1 1 1 0\r\n"
       "1 1 0 0 1 0 0 1 1 1 1 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
    auto run = Simulate(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, c.bytes);
  }
  // The recovery test's file in memory is the program's file.
  EXPECT_EQ(Simulate({"40", "7", "99"}).output,
            irt::testing::SimulateResponses(40, 7, 99).responses);
}

// The largest number of items: the first line begins at once, in a quarter
// of a gigabyte of address space (not under AddressSanitizer, whose shadow
// takes far more), with no table of item parameters held before it.
TEST(ChaincalResponses, StartsALineOfTheMostItemsAtOnce) {
#ifdef __SANITIZE_ADDRESS__
  const std::string limit = "";
#else
  const std::string limit = "ulimit -v 262144; ";
#endif
  auto run = RunWithin({"/bin/sh", "-c",
                        limit + "\"$0\" 1 2147483647 1 | head -c 64",
                        PROGRAM_CHAINCAL_RESPONSES},
                       "", 30);
  EXPECT_FALSE(run.timed_out);
  ASSERT_EQ(run.output.size(), 64u);
  for (std::size_t k = 0; k < run.output.size(); ++k) {
    if (k % 2 == 0) {
      EXPECT_TRUE(run.output[k] == '0' || run.output[k] == '1') << k;
    } else {
      EXPECT_EQ(run.output[k], ' ') << k;
    }
  }
  EXPECT_EQ(run.errors.find("terminate"), std::string::npos) << run.errors;
}

TEST(ChaincalResponses, AFullDiskIsAFailure) {
  auto run = RunWithin({"/bin/sh", "-c", "exec \"$0\" 10 10 1 >/dev/full",
                        PROGRAM_CHAINCAL_RESPONSES},
                       "", 30);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot write"), std::string::npos) << run.errors;
}

// chaincal built with the step-by-step forms leaves, on a small run, the same
// answers, report and result files as chaincal.
TEST(ChaincalStepwise, LeavesTheSameFilesAsChaincal) {
  const std::string responses = irt::testing::SimulateResponses(100, 10, 1).responses;
  const std::string answers = "DEMO\n100\n10\n123456\n101\n1\n100\n";
  WorkFolder fast, stepwise;
  fast.Put("IRPB.DAT", responses);
  stepwise.Put("IRPB.DAT", responses);
  auto fast_run = fast.Run(PROGRAM_CHAINCAL, answers);
  auto stepwise_run = stepwise.Run(PROGRAM_CHAINCAL_STEPWISE, answers);
  ASSERT_EQ(fast_run.status, 0);
  EXPECT_EQ(stepwise_run.status, 0);
  EXPECT_EQ(stepwise_run.output, fast_run.output);
  for (const char* name : {"GIBBS.LOG", "ITEM.OUT", "THET.OUT", "AVECT.COL", "GVECT.COL"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(fast.Contents(name), "");
    EXPECT_EQ(stepwise.Contents(name), fast.Contents(name));
  }
}

}  // namespace
