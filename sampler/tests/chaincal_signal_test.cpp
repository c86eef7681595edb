// chaincal stopped from outside. While it samples, the break key, SIGTERM
// and SIGHUP end the run after a whole iteration: every result file then
// holds the same number of whole recordings, and the run ends by the signal
// itself (the break key after "*Break*", the others with nothing more on the
// console). A signal the program was started with ignored stays ignored;
// outside the sampling every signal keeps its effect, and the log holds every
// answer given before it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/live_run.h"
#include "console/tests/transcript.h"
#include "sampler/simulated_responses.h"
#include "sampler/tests/recordings.h"

namespace {

using Clock = std::chrono::steady_clock;
using irt::testing::Lines;
using irt::testing::WorkFolder;

// chaincal started in `folder`, its input held open.
class LiveRun : public irt::testing::LiveRun {
 public:
  LiveRun(const std::string& folder, const std::string& answers,
          const std::vector<int>& ignored = {})
      : irt::testing::LiveRun(PROGRAM_CHAINCAL, folder, answers, ignored) {}
};

using irt::testing::BySignal;

// 20000 examinees by 50 items: a recording writes about 640 KB to THET.OUT,
// many times a file's buffer, so that a signal mostly comes while one is
// being written.
constexpr int kExaminees = 20000, kItems = 50;

void PutLargeResponses(const WorkFolder& folder) {
  folder.Put("IRPB.DAT", irt::testing::SimulateResponses(kExaminees, kItems, 2027).responses);
}

// Every iteration recorded, at most 200 of them.
const std::string kEveryIteration = "STOPPED\n20000\n50\n123456\n1\n1\n200\n";

// Each result file of `folder` holds the same number of whole recordings of
// the large run: that number.
std::size_t WholeRecordings(const WorkFolder& folder) {
  return irt::testing::WholeRecordings(folder, kExaminees, kItems);
}

// A signal at a dozen and more moments of the sampling, from a seeded
// schedule: each after the first "ITERATION=" line, within the next few
// iterations.
void StopAtRandomMoments(int signal) {
  // IRT_SIGNAL_SEED repeats a schedule; otherwise each run draws a new one.
  const char* given = std::getenv("IRT_SIGNAL_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                         : std::random_device()();
  SCOPED_TRACE("schedule seed " + std::to_string(seed) + " (IRT_SIGNAL_SEED repeats it)");
  std::mt19937 schedule(seed);
  std::uniform_int_distribution<int> delay_ms(0, 300);
  WorkFolder folder;
  PutLargeResponses(folder);
  for (int moment = 0; moment < 12; ++moment) {
    int delay = delay_ms(schedule);
    SCOPED_TRACE("signal " + std::to_string(delay) + " ms after the first iteration began");
    LiveRun run(folder.path(), kEveryIteration);
    ASSERT_TRUE(run.WaitFor("ITERATION=  1 ")) << run.output << run.errors;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    run.Signal(signal);
    ASSERT_EQ(run.End(), BySignal(signal)) << run.errors;
    EXPECT_EQ(run.errors, "");
    auto console = Lines(run.output);
    ASSERT_FALSE(console.empty());
    if (signal == SIGINT) {
      EXPECT_EQ(console.back(), "*Break*");
      console.pop_back();
    } else {
      EXPECT_TRUE(run.output.ends_with(" \r\n")) << console.back();
    }
    std::size_t iterations = irt::testing::Count(console, "ITERATION= ");
    ASSERT_LT(iterations, 200u) << "the signal did not stop the run";
    // Every iteration begun was finished and recorded.
    EXPECT_EQ(WholeRecordings(folder), iterations);
  }
}

TEST(ChaincalStopped, ByTheBreakKey) { StopAtRandomMoments(SIGINT); }
TEST(ChaincalStopped, BySigterm) { StopAtRandomMoments(SIGTERM); }
TEST(ChaincalStopped, BySighup) { StopAtRandomMoments(SIGHUP); }

// Signals during the last iteration still end the run as a stop, after its
// recording; the second and third, while it is being finished, change
// nothing. (Should the run have ended before the signals came, it is tried
// again.)
TEST(ChaincalStopped, InTheLastIterationAndAgainAndAgain) {
  WorkFolder folder;
  PutLargeResponses(folder);
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 5) << "the run always ended before the signals came";
    LiveRun run(folder.path(), "LAST\n20000\n50\n123456\n1\n1\n2\n");
    ASSERT_TRUE(run.WaitFor("ITERATION=  2 ")) << run.output << run.errors;
    for (int signal : {SIGTERM, SIGTERM, SIGHUP}) run.Signal(signal);
    std::string ending = run.End();
    if (ending == "exit 0") continue;
    // signals that are pending together are taken in the order of their
    // numbers, so that SIGHUP may be the first one caught
    EXPECT_TRUE(ending == BySignal(SIGTERM) || ending == BySignal(SIGHUP)) << ending;
    EXPECT_EQ(WholeRecordings(folder), 2u);
    break;
  }
}

// Started with SIGHUP and the break key ignored (nohup, a job started with &),
// the run goes on to its end through both.
TEST(ChaincalStopped, IgnoredSignalsStayIgnored) {
  WorkFolder folder;
  PutLargeResponses(folder);
  LiveRun run(folder.path(), "IGNORED\n20000\n50\n123456\n1\n1\n6\n", {SIGHUP, SIGINT});
  ASSERT_TRUE(run.WaitFor("ITERATION=  1 ")) << run.output << run.errors;
  run.Signal(SIGHUP);
  run.Signal(SIGINT);
  EXPECT_EQ(run.End(), "exit 0");
  EXPECT_EQ(run.output.find("*Break*"), std::string::npos);
  EXPECT_EQ(WholeRecordings(folder), 6u);
}

// 100 examinees by 10 items, item 10 answered against item 1 by 95 in 100
// examinees: its slope is drawn again some 330,000 times in the third
// iteration (a few hundredths of a second) before one is positive. A signal
// then ends the run there, by the signal, and the iteration is not recorded;
// were the redraw not given up, the iteration would be finished and
// recorded. (A signal that comes only after the redraw is tried again.)
TEST(ChaincalStopped, WhileASlopeIsDrawnAgainAndAgain) {
  std::string responses = irt::testing::SimulateResponses(100, 10, 1).responses;
  std::uint64_t state = 7;  // a linear congruential generator for the noise
  for (std::size_t line = 0; line < responses.size(); line += 21) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    char reversed = responses[line] == '1' ? '0' : '1';
    if (static_cast<double>(state >> 11) * 0x1p-53 > .95) {
      state = state * 6364136223846793005u + 1;
      reversed = (state >> 40) & 1 ? '1' : '0';
    }
    responses[line + 18] = reversed;
  }
  WorkFolder folder;
  folder.Put("IRPB.DAT", responses);
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 5) << "the signal never came during the redraw";
    LiveRun run(folder.path(), "REDRAWN\n100\n10\n123456\n1\n1\n50\n");
    ASSERT_TRUE(run.WaitFor("ITERATION=  3 ")) << run.output << run.errors;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.End(30), BySignal(SIGTERM)) << run.output;
    std::size_t iterations = irt::testing::Count(Lines(run.output), "ITERATION= ");
    ASSERT_EQ(iterations, 3u) << "the run went past the redraw";
    std::size_t recorded = irt::testing::WholeRecordings(folder, 100, 10);
    if (recorded == 3) continue;
    EXPECT_EQ(recorded, 2u);
    break;
  }
}

// A stop while the console output waits on a pipe that nobody reads: the
// write that the signal interrupts goes on once the pipe is read, so that
// nothing is lost and no full disk is reported.
TEST(ChaincalStopped, WhileTheOutputWaitsOnAPipe) {
  WorkFolder folder;
  folder.Put("IRPB.DAT", "0 1 1\r\n1 0 1\r\n");
  LiveRun run(folder.path(), "WAITING\n2\n3\n7\n1\n1000\n1000\n");
  // a few thousand iterations fill the pipe within a moment
  ASSERT_TRUE(run.WaitsIn("pipe_write"));
  run.Signal(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(run.End(), BySignal(SIGINT));
  EXPECT_EQ(run.errors, "");
  auto console = Lines(run.output);
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back(), "*Break*");
  EXPECT_GT(irt::testing::Count(console, "ITERATION= "), 1000u);
}

// A result file that is a FIFO waits for its reader as it is opened: a
// SIGTERM then ends the run at once, and the results of the run before, in
// the files opened before it, are left as they were.
TEST(ChaincalStopped, WhileAResultFileIsOpenedTheLastResultsStay) {
  WorkFolder folder;
  folder.Put("IRPB.DAT", "0 1 1\r\n1 0 1\r\n");
  const std::string answers = "RESULTS\n2\n3\n7\n1\n1\n2\n";
  ASSERT_EQ(folder.Run(PROGRAM_CHAINCAL, answers).status, 0);
  ASSERT_EQ(irt::testing::WholeRecordings(folder, 2, 3), 2u);
  const std::string item = folder.Contents("ITEM.OUT"), thet = folder.Contents("THET.OUT"),
                    gvect = folder.Contents("GVECT.COL");
  ASSERT_EQ(unlink(folder.Path("AVECT.COL").c_str()), 0);
  ASSERT_EQ(mkfifo(folder.Path("AVECT.COL").c_str(), 0600), 0);
  LiveRun run(folder.path(), answers);
  ASSERT_TRUE(run.WaitFor("ENTER NUMBER OF RECORDED ITERATES= ? ")) << run.output;
  // the log is closed just before the result files are opened
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Lines(folder.Contents("GIBBS.LOG")).size() < 7 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.End(), BySignal(SIGTERM));
  EXPECT_EQ(folder.Contents("ITEM.OUT"), item);
  EXPECT_EQ(folder.Contents("THET.OUT"), thet);
  EXPECT_EQ(folder.Contents("GVECT.COL"), gvect);
}

// Before the sampling a signal ends the run at once, as ever, and the log
// holds every answer given until then: at a question, and while the
// response file, a FIFO that nobody writes, is being opened.
TEST(ChaincalStopped, BeforeTheSamplingTheLogHoldsTheAnswersGiven) {
  const std::string title = "EARLY" + std::string(59, ' ') + "\r\n";
  const std::string examinees = "NUMBER OF EXAMINEES=         5 \r\n";
  const std::string items = "NUMBER OF ITEMS=             3 \r\n";
  struct Case {
    const char* what;
    std::string answers, wait_for, log;
    bool fifo;
  };
  const Case cases[] = {
      {"at a question", "EARLY\n5\n", "ENTER NUMBER OF ITEMS= ? ", title + examinees, false},
      {"opening the response file", "EARLY\n5\n3\n", "ENTER NUMBER OF ITEMS= ? ",
       title + examinees + items, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(folder.Path("IRPB.DAT").c_str(), 0600), 0);
    }
    LiveRun run(folder.path(), c.answers);
    ASSERT_TRUE(run.WaitFor(c.wait_for)) << run.output;
    // the answers given are in the log while the program waits
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (folder.Contents("GIBBS.LOG") != c.log && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.Signal(SIGTERM);
    EXPECT_EQ(run.End(), BySignal(SIGTERM));
    EXPECT_EQ(folder.Contents("GIBBS.LOG"), c.log);
  }
}

}  // namespace
