// The programs and the signals they are sent, seen as a calling script sees
// them: the break key ends a program by SIGINT itself once its output is out
// and lost output reported; a signal ignored at the start stays ignored; and
// a write past a file-size limit is a full disk, not the death by SIGXFSZ.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/tests/live_run.h"
#include "console/tests/transcript.h"

namespace {

using irt::testing::BySignal;
using irt::testing::LiveRun;

bool IsReport(const std::string& text, const std::string& message, const std::string& module) {
  return std::regex_match(text, std::regex(message + " in module " + module +
                                           " at address [0-9A-F]{4}:[0-9A-F]{4}\n"));
}

// The break key at a question, answers and output on pipes: "*Break*", then
// the end by SIGINT. With the output lost (a full disk), the report of that
// comes first.
TEST(BreakKey, EndsTheProgramBySigint) {
  {
    LiveRun run(PROGRAM_ITEMCAL, "", "");
    ASSERT_TRUE(run.WaitFor("TRACE ALL? Y/N ? ")) << run.output;
    run.Signal(SIGINT);
    // (the input is closed only then, so that the end of input cannot come
    // first)
    EXPECT_TRUE(run.WaitFor("*Break*")) << run.output;
    EXPECT_EQ(run.End(), BySignal(SIGINT));
    EXPECT_EQ(run.output, "TRACE ALL? Y/N ? *Break*");
    EXPECT_EQ(run.errors, "");
  }
  {
    LiveRun run(PROGRAM_ITEMCAL, "", "", {}, "/dev/full");
    // the question shows where nothing can be read: wait until it waits
    ASSERT_TRUE(run.WaitsIn("poll"));
    run.Signal(SIGINT);
    EXPECT_FALSE(run.RunsAfter(5));
    EXPECT_EQ(run.End(), BySignal(SIGINT));
    EXPECT_TRUE(IsReport(run.errors, "Disk full", "ITEMCAL ")) << run.errors;
  }
}

// A question whose showing waits on a full pipe, its output not read:
// SIGTERM still ends the program at once.
TEST(EndingSignals, EndAProgramWhoseQuestionWaitsToShow) {
  std::string refused;
  for (int i = 0; i < 20000; ++i) refused += "Y,\n";  // each asked again
  LiveRun run(PROGRAM_ITEMCAL, "", refused);
  ASSERT_TRUE(run.WaitsIn("pipe_write"));
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.EndsWithin(10));
  EXPECT_EQ(run.End(), BySignal(SIGTERM));
}

// Started with SIGINT ignored (a job that a script starts with &), a program
// has no break key: the signal at a question changes nothing.
TEST(BreakKey, NoneWhenStartedWithSigintIgnored) {
  LiveRun run(PROGRAM_ITEMCAL, "", "", {SIGINT});
  ASSERT_TRUE(run.WaitFor("TRACE ALL? Y/N ? ")) << run.output;
  run.Signal(SIGINT);
  EXPECT_TRUE(run.RunsAfter(.5));
  run.Give("N\nN\n10\n");
  EXPECT_EQ(run.End(), "exit 0");
  EXPECT_EQ(run.output.find("*Break*"), std::string::npos);
  EXPECT_NE(run.output.find("ENTER NUMBER OF ITERATIONS TO DO ? 10\r\n"), std::string::npos);
}

// Output past a file-size limit fails as a write to a full disk does: the
// report on standard error, status 1, and no death by SIGXFSZ.
TEST(FileSizeLimit, CountsAsAFullDisk) {
  struct Case {
    const char* program;
    const char* module;
    const char* answers;
  };
  const Case cases[] = {
      {PROGRAM_MARGCAL, "MARGCAL ", "Y\n5\n"},
      {PROGRAM_ITEMCAL, "ITEMCAL ", "Y\n10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    irt::testing::WorkFolder folder;
    // the limit is given in blocks of 512 bytes
    auto run = irt::testing::RunWithin(
        {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" > out.txt", c.program}, c.answers, 60,
        folder.path());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(IsReport(run.errors, "Disk full", c.module)) << run.errors;
    EXPECT_EQ(folder.Contents("out.txt").size(), 512u);
  }
}

}  // namespace
