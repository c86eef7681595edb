// The programs when the system runs short: standard output redirected to a
// full disk makes every end a failure, reported on standard error; a run that
// may open no more files ends with its report and leaves what it has written
// complete.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "console/tests/transcript.h"

namespace {

struct Outcome {
  int status;
  std::string errors;
};

// The program with its answers from a pipe and its output into the system's
// full-disk device.
Outcome IntoAFullDisk(const char* program, const std::string& answers) {
  int in[2], err[2];
  if (pipe(in) != 0 || pipe(err) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    int full = open("/dev/full", O_WRONLY);
    dup2(in[0], STDIN_FILENO);
    dup2(full, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], err[0], err[1], full}) close(fd);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(err[1]);
  if (write(in[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    std::abort();
  }
  close(in[1]);
  Outcome run;
  char buffer[4096];
  ssize_t got;
  while ((got = read(err[0], buffer, sizeof buffer)) > 0) run.errors.append(buffer, got);
  close(err[0]);
  int status;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    Outcome run = IntoAFullDisk(c.program, c.answers);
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
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
  auto lines = irt::testing::Lines(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Too many files in module CHAINCAL at address ", 0), 0u)
      << lines.back();
  EXPECT_TRUE(folder.Contents("GIBBS.LOG").ends_with("\r\n"));
}

}  // namespace
