// chaincal stopped from outside. While it samples, the break key, SIGTERM
// and SIGHUP end the run after a whole iteration: every result file then
// holds the same number of whole recordings, and the run ends as the signal
// asks (the break key with "*Break*" and status 130, the others by the signal
// itself, with nothing more on the console). A signal the program was started
// with ignored stays ignored; outside the sampling every signal keeps its
// effect, and the log holds every answer given before it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/transcript.h"
#include "sampler/tests/recordings.h"
#include "sampler/tests/simulated_responses.h"

namespace {

using Clock = std::chrono::steady_clock;
using irt::testing::Lines;
using irt::testing::WorkFolder;

// chaincal started in `folder` with its input, output and error on pipes of
// the test's; the input stays open until the test closes it, so that the
// program can be caught waiting at a question. The signals in `ignored` are
// ignored from its start, as under nohup or for a job started with &.
class LiveRun {
 public:
  LiveRun(const std::string& folder, const std::string& answers,
          const std::vector<int>& ignored = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      close_range(3, ~0u, 0);
      for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
      for (int signal : ignored) ::signal(signal, SIG_IGN);
      if (chdir(folder.c_str()) != 0) _exit(127);
      execl(PROGRAM_CHAINCAL, PROGRAM_CHAINCAL, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    streams_[0] = out[0];
    streams_[1] = err[0];
    if (write(input_, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
      std::abort();
    }
  }
  ~LiveRun() {
    if (status_ < 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {input_, streams_[0], streams_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Reads the output until `text` stands in it (true), or for `seconds`.
  bool WaitFor(const std::string& text, double seconds = 60) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (output.find(text) == std::string::npos) {
      if (Clock::now() >= deadline || !Read(50)) {
        if (Clock::now() >= deadline || streams_[0] < 0) return false;
      }
    }
    return true;
  }

  void Signal(int signal) { kill(child_, signal); }

  // Reads everything up to the end and returns the exit status (128 + the
  // signal that ended it), -1 when it has not ended within `seconds`.
  int End(double seconds = 120) {
    close(input_);
    input_ = -1;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (streams_[0] >= 0 || streams_[1] >= 0) {
      if (Clock::now() >= deadline) return -1;
      Read(100);
    }
    int status;
    waitpid(child_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

  std::string output, errors;

 private:
  // Takes what has come within `ms`; false when nothing did.
  bool Read(int ms) {
    struct pollfd wait[2] = {{streams_[0], POLLIN, 0}, {streams_[1], POLLIN, 0}};
    if (poll(wait, 2, ms) <= 0) return false;
    std::string* into[2] = {&output, &errors};
    bool got_any = false;
    for (int i = 0; i < 2; ++i) {
      if (streams_[i] < 0 || wait[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(streams_[i], buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, got);
        got_any = true;
      } else {
        close(streams_[i]);
        streams_[i] = -1;
      }
    }
    return got_any;
  }

  pid_t child_ = -1;
  int input_ = -1;
  int streams_[2] = {-1, -1};
  int status_ = -1;
};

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
void StopAtRandomMoments(int signal, int expected_status) {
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
    ASSERT_EQ(run.End(), expected_status) << run.errors;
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

TEST(ChaincalStopped, ByTheBreakKey) { StopAtRandomMoments(SIGINT, 130); }
TEST(ChaincalStopped, BySigterm) { StopAtRandomMoments(SIGTERM, 128 + SIGTERM); }
TEST(ChaincalStopped, BySighup) { StopAtRandomMoments(SIGHUP, 128 + SIGHUP); }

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
    int status = run.End();
    if (status == 0) continue;
    // signals that are pending together are taken in the order of their
    // numbers, so that SIGHUP may be the first one caught
    EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGHUP) << status;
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
  EXPECT_EQ(run.End(), 0);
  EXPECT_EQ(run.output.find("*Break*"), std::string::npos);
  EXPECT_EQ(WholeRecordings(folder), 6u);
}

// Two items that 2000 examinees answer the other way round: from the fifth
// iteration on, a slope is drawn again thousands of times before it is
// positive. A signal then ends the run within that iteration, which is not
// recorded.
TEST(ChaincalStopped, WhileASlopeIsDrawnAgainAndAgain) {
  WorkFolder folder;
  std::string responses;
  for (int j = 0; j < 2000; ++j) responses += j % 2 == 0 ? "0 1\r\n" : "1 0\r\n";
  folder.Put("IRPB.DAT", responses);
  LiveRun run(folder.path(), "REDRAWN\n2000\n2\n123456\n1\n1\n50\n");
  ASSERT_TRUE(run.WaitFor("ITERATION=  5 ")) << run.output << run.errors;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.End(10), 128 + SIGTERM);
  std::size_t iterations = irt::testing::Count(Lines(run.output), "ITERATION= ");
  EXPECT_EQ(iterations, 5u);
  EXPECT_EQ(irt::testing::WholeRecordings(folder, 2000, 2), iterations - 1);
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
    EXPECT_EQ(run.End(), 128 + SIGTERM);
    EXPECT_EQ(folder.Contents("GIBBS.LOG"), c.log);
  }
}

}  // namespace
