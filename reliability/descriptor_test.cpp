// The programs started with a standard descriptor closed, and with answers
// and response files that never end: no file ever takes the place of a
// standard descriptor, and no input is held whole in memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <regex>
#include <string>

#include "console/tests/transcript.h"
#include "sampler/tests/recordings.h"

namespace {

using irt::testing::Lines;
using irt::testing::RunWithin;
using irt::testing::WorkFolder;

const char* kResponses = "0 1 1\r\n1 0 1\r\n";

const std::string kChaincalAnswers = "CLOSED\n2\n3\n7\n1\n1\n2\n";

// The seven lines of chaincal's log for kChaincalAnswers.
const std::string kChaincalLog =
    irt::testing::Crlf({"CLOSED" + std::string(58, ' '), "NUMBER OF EXAMINEES=         2 ",
                        "NUMBER OF ITEMS=             3 ", "RN SEED USED WAS=            7 ",
                        "ITERATION NUMBER TO START RECORDING=       1 ",
                        "NUMBER OF ITERATES BETWEEN RECORDINGS (T)=               1 ",
                        "NUMBER OF RECORDED ITERATES (NUM)=         2 "});

bool IsReport(const std::string& text, const std::string& message, const std::string& module) {
  return std::regex_search(text, std::regex(message + " in module " + module +
                                            " at address [0-9A-F]{4}:[0-9A-F]{4}"));
}

// A closed output used to be taken by the first file opened, which then
// held the console's text; a closed input or error is tried too, so that all
// three are held alike. With both outputs closed, chaincal's log used to
// take the prompts: nothing is readable then, and the log and the results
// are those of any other run.
TEST(ClosedDescriptors, NoFileTakesTheirPlace) {
  struct Case {
    const char* redirection;
    const char* program;
    const char* module;
    int status;
    const char* report;       // on standard output, or "" for none
    const char* error_report;  // on standard error, or "" for none
  };
  const Case cases[] = {
      {"<&-", PROGRAM_ITEMCAL, "ITEMCAL ", 1, "Input past end of file", ""},
      {">&-", PROGRAM_ITEMCAL, "ITEMCAL ", 1, "", "Disk full"},
      {"2>&-", PROGRAM_ITEMCAL, "ITEMCAL ", 0, "", ""},
      {"<&-", PROGRAM_CHAINCAL, "CHAINCAL", 1, "Input past end of file", ""},
      {">&-", PROGRAM_CHAINCAL, "CHAINCAL", 1, "", "Disk full"},
      {"2>&-", PROGRAM_CHAINCAL, "CHAINCAL", 0, "", ""},
      {">&- 2>&-", PROGRAM_CHAINCAL, "CHAINCAL", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.redirection);
    WorkFolder folder;
    folder.Put("IRPB.DAT", kResponses);
    bool chaincal = std::string(c.module) == "CHAINCAL";
    auto run = RunWithin({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirection, c.program},
                         chaincal ? kChaincalAnswers : "N\nN\n10\n", 60, folder.path());
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, c.status);
    if (*c.report != '\0') {
      EXPECT_TRUE(IsReport(Lines(run.output).back(), c.report, c.module)) << run.output;
    }
    if (*c.error_report != '\0') {
      EXPECT_TRUE(IsReport(run.errors, c.error_report, c.module)) << run.errors;
    } else {
      EXPECT_EQ(run.errors, "");
    }
    if (std::string(c.redirection).starts_with(">&-")) {
      EXPECT_EQ(run.output, "");
    }
    if (!chaincal) continue;
    if (std::string(c.redirection) == "<&-") {
      EXPECT_EQ(folder.Contents("GIBBS.LOG"), "");
    } else {
      EXPECT_EQ(folder.Contents("GIBBS.LOG"), kChaincalLog);
      EXPECT_EQ(irt::testing::WholeRecordings(folder, 2, 3), 2u);
    }
  }
}

// An answer line longer than the console keeps is taken from its first
// 65,536 characters: here a yes to the first question of itemcal, however
// much follows it on the line.
TEST(EndlessInput, AnOverlongAnswerLineIsCut) {
  std::string line = "Y" + std::string(65535, ' ') + "NOT KEPT" + std::string(100000, 'x');
  auto run = RunWithin(PROGRAM_ITEMCAL, line + "\n10\n", 60);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("NOT KEPT"), std::string::npos);
  EXPECT_EQ(run.output.find("Redo from start"), std::string::npos);
  // traces on: the settings line shows both switches at 0
  EXPECT_NE(run.output.find("\r\n ALL   MLE   MAX STAGES\r\n   0     0       10 \r\n"),
            std::string::npos);
}

// A response file that never ends, one item without a separator: refused at
// its 65,537th character rather than held until memory runs out. Without the
// bound it grows by a gigabyte a second; the watch on its memory, far above
// what a run within the bound takes (sanitizers included), ends it first.
TEST(EndlessInput, AnEndlessResponseItemIsRefused) {
  WorkFolder folder;
  std::filesystem::create_symlink("/dev/zero", folder.Path("IRPB.DAT"));
  const std::size_t memory_limit_mb = 256;
  auto run = RunWithin(PROGRAM_CHAINCAL, kChaincalAnswers, 60, folder.path(), memory_limit_mb);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(IsReport(Lines(run.output).back(), "Unprintable error", "CHAINCAL")) << run.output;
}

}  // namespace
