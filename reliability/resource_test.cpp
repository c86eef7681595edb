// The programs when the system runs short: standard output redirected to a
// full disk makes every end a failure, reported on standard error; a run that
// may open no more files ends with its report and leaves what it has written
// complete.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/tests/transcript.h"

namespace {

// The program with its output into the system's full-disk device, given a
// minute.
irt::testing::Transcript IntoAFullDisk(const char* program, const std::string& answers) {
  auto run = irt::testing::RunWithin({"/bin/sh", "-c", "exec \"$0\" >/dev/full", program},
                                     answers, 60);
  EXPECT_FALSE(run.timed_out);
  return run;
}

TEST(StandardOutput, AFullDiskIsAFailure) {
  struct Case {
    const char* program;
    const char* name;
    std::string answers;  // a silent end, the stop report, an error report
  };
  const Case cases[] = {
      {PROGRAM_ITEMCAL, "ITEMCAL ", "N\nN\n10\n"},
      {PROGRAM_ABILMAX, "ABILMAX ", "N\nN\n20\n2\n"},
      {PROGRAM_ABILMAX, "ABILMAX ", "N\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    auto run = IntoAFullDisk(c.program, c.answers);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.errors, std::regex(std::string("Disk full in module ") + c.name +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
        << run.errors;
  }
}

// chaincal opens its log, its response file and four result files: with room
// for no more than six open files, standard ones included, a result file is
// one too many.
TEST(FileLimit, OneFileTooManyIsReported) {
  irt::testing::WorkFolder folder;
  folder.Put("IRPB.DAT", "0 1 1\r\n1 0 1\r\n");
  auto run = irt::testing::RunWithin(
      {"/bin/sh", "-c", "ulimit -n 6 && exec \"$0\"", PROGRAM_CHAINCAL}, "T\n2\n3\n7\n1\n1\n1\n",
      60, folder.path());
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
  auto lines = irt::testing::Lines(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Too many files in module CHAINCAL at address ", 0), 0u)
      << lines.back();
  EXPECT_TRUE(folder.Contents("GIBBS.LOG").ends_with("\r\n"));
}

}  // namespace
