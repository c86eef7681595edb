#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/tests/transcript.h"
#include "sampler/simulated_responses.h"
#include "sampler/tests/recordings.h"

namespace {

using irt::testing::Crlf;
using irt::testing::Fields;
using irt::testing::Lines;
using irt::testing::Transcript;
using irt::testing::WorkFolder;

// Five examinees by three items, with every kind of separator; what follows
// the fifteenth number is never read.
const char* kResponses = "0,0 1\r\n0 1,1\r\n1 1 0\t0 1 0\n1 1 0\n9 x\n";

// A run of chaincal in a fresh folder holding `responses` as "IRPB.DAT".
struct ChaincalRun {
  ChaincalRun(const std::string& answers, const char* responses = kResponses,
      const std::function<void(const WorkFolder&)>& prepare = nullptr) {
    if (responses != nullptr) folder.Put("IRPB.DAT", responses);
    if (prepare) prepare(folder);
    Transcript t = folder.Run(PROGRAM_CHAINCAL, answers);
    status = t.status;
    console = Lines(t.output);
  }
  std::vector<std::string> File(const std::string& name) const {
    return Lines(folder.Contents(name));
  }

  WorkFolder folder;
  int status;
  std::vector<std::string> console;
};

// The dialogue, the log and the result files of three recorded iterations.
// The result lines are those of an independent reading of the sampler
// (tests/chain_reference.py, in double precision with every stored value
// rounded to single precision), which agrees to the five decimals here.
TEST(Chaincal, DialogueLogAndResultFiles) {
  ChaincalRun r("TEST RUN\n5\n3\n123456\n1\n1\n3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, (std::vector<std::string>{
                           "ENTER TITLE FOR RUN= ? TEST RUN",
                           "ENTER NUMBER OF EXAMINEES= ? 5",
                           "ENTER NUMBER OF ITEMS= ? 3",
                           "ENTER SEED FOR RN GENERATORS USE 6 DIGITS= ? 123456",
                           "ENTER ITERATION NUMBER TO START RECORDING= ? 1",
                           "ENTER NUMBER OF ITERATES BETWEEN RECORDINGS= ? 1",
                           "ENTER NUMBER OF RECORDED ITERATES= ? 3",
                           "ITERATION=  1 ",
                           "ITERATION=  2 ",
                           "ITERATION=  3 ",
                       }));
  // the values' sign positions at columns 29, 29, 29, 43, 57 and 43
  EXPECT_EQ(r.folder.Contents("GIBBS.LOG"),
            Crlf({"TEST RUN" + std::string(56, ' '),
                  "NUMBER OF EXAMINEES=         5 ",
                  "NUMBER OF ITEMS=             3 ",
                  "RN SEED USED WAS=            123456 ",
                  "ITERATION NUMBER TO START RECORDING=       1 ",
                  "NUMBER OF ITERATES BETWEEN RECORDINGS (T)=               1 ",
                  "NUMBER OF RECORDED ITERATES (NUM)=         3 "}));
  std::vector<std::string> item = {
      "   1.00000   1.00000   1.42007   0.31882", "   1.00000   2.00000   0.84217  -0.58569",
      "   1.00000   3.00000   0.65308   0.37568", "   2.00000   1.00000   1.11660   0.77481",
      "   2.00000   2.00000   0.48049  -0.57804", "   2.00000   3.00000   1.35485   0.35964",
      "   3.00000   1.00000   0.28400   0.59333", "   3.00000   2.00000   1.37012   1.11897",
      "   3.00000   3.00000   0.98046   0.44201",
  };
  EXPECT_EQ(r.folder.Contents("ITEM.OUT"), Crlf(item));
  EXPECT_EQ(r.folder.Contents("THET.OUT"),
            Crlf({"   1.00000   1.00000  -0.31829", "   1.00000   2.00000   0.39816",
                  "   1.00000   3.00000  -0.26931", "   1.00000   4.00000   0.51339",
                  "   1.00000   5.00000   0.14157", "   2.00000   1.00000  -0.16056",
                  "   2.00000   2.00000  -0.45280", "   2.00000   3.00000   0.18921",
                  "   2.00000   4.00000   0.19550", "   2.00000   5.00000   0.50460",
                  "   3.00000   1.00000   0.42949", "   3.00000   2.00000  -0.25417",
                  "   3.00000   3.00000   0.56236", "   3.00000   4.00000  -0.28420",
                  "   3.00000   5.00000   0.53131"}));
  // the column files hold the slopes and the thresholds of ITEM.OUT alone
  std::vector<std::string> slopes, thresholds;
  for (const std::string& line : item) {
    slopes.push_back(line.substr(20, 10));
    thresholds.push_back(line.substr(30, 10));
  }
  EXPECT_EQ(r.folder.Contents("AVECT.COL"), Crlf(slopes));
  EXPECT_EQ(r.folder.Contents("GVECT.COL"), Crlf(thresholds));
}

// Three examinees by two items, for the runs that look at the schedule.
const char* kSmall = "1 0\r\n0 1\r\n1 1\r\n";

TEST(Chaincal, RecordingSchedules) {
  struct Case {
    const char* istart_t_num;
    int iterations;
    std::vector<double> recorded;
  };
  const Case cases[] = {
      {"5\n3\n4\n", 14, {5, 8, 11, 14}},
      {"1\n1\n1\n", 1, {1}},
      {"0\n2\n3\n", 4, {1, 3}},  // ISTART 0: the first iteration is recorded
      {"0\n1\n0\n", 0, {}},      // no recording asked: the files are left empty
      {"2\n3\n0\n", 0, {}},
      {"3\n0\n5\n", 3, {3}},  // T 0: the first recording is the only one
  };
  for (const Case& c : cases) {
    ChaincalRun r(std::string("S\n3\n2\n7\n") + c.istart_t_num, kSmall);
    SCOPED_TRACE(c.istart_t_num);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.console.size(), 7u + c.iterations);
    if (c.iterations > 0) {
      EXPECT_EQ(r.console.back(), "ITERATION=  " + std::to_string(c.iterations) + " ");
    }
    auto item = r.File("ITEM.OUT"), thet = r.File("THET.OUT");
    auto avect = r.File("AVECT.COL"), gvect = r.File("GVECT.COL");
    ASSERT_EQ(item.size(), 2 * c.recorded.size());
    ASSERT_EQ(thet.size(), 3 * c.recorded.size());
    EXPECT_EQ(avect.size(), item.size());
    EXPECT_EQ(gvect.size(), item.size());
    for (std::size_t k = 0; k < c.recorded.size(); ++k) {
      for (int i = 0; i < 2; ++i) {
        const std::string& line = item[2 * k + i];
        ASSERT_EQ(line.size(), 40u);
        auto f = Fields(line, 10);
        EXPECT_EQ(f[0], c.recorded[k]);
        EXPECT_EQ(f[1], i + 1);
        EXPECT_GT(f[2], 0);  // slopes are kept positive
        EXPECT_EQ(avect[2 * k + i], line.substr(20, 10));
        EXPECT_EQ(gvect[2 * k + i], line.substr(30, 10));
      }
      for (int j = 0; j < 3; ++j) {
        const std::string& line = thet[3 * k + j];
        ASSERT_EQ(line.size(), 30u);
        EXPECT_EQ(Fields(line, 10)[0], c.recorded[k]);
        EXPECT_EQ(Fields(line, 10)[1], j + 1);
      }
    }
  }
}

TEST(Chaincal, TitleIsCutOrFilledToSixtyFourCharacters) {
  struct Case {
    std::string answer, logged;
  };
  const std::string long_title(70, 'T');
  const Case cases[] = {
      {long_title, std::string(64, 'T')},
      {"SHORT", "SHORT" + std::string(59, ' ')},
      {"\"A, B\"", "A, B" + std::string(60, ' ')},  // a comma needs the quotes
      {"", std::string(64, ' ')},
  };
  for (const Case& c : cases) {
    ChaincalRun r(c.answer + "\n3\n2\n7\n1\n1\n1\n", kSmall);
    EXPECT_EQ(r.File("GIBBS.LOG").at(0), c.logged) << c.answer;
  }
}

// From iteration 10000 on the iteration number needs five integer places:
// its field is "%" and the number, two characters more.
TEST(Chaincal, IterationsFromTenThousandWidenTheirField) {
  ChaincalRun r("W\n1\n1\n5\n10000\n1\n1\n", "1\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console.back(), "ITERATION=  10000 ");
  auto item = r.File("ITEM.OUT"), thet = r.File("THET.OUT");
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item[0].substr(0, 22), "%10000.00000   1.00000");
  EXPECT_EQ(item[0].size(), 42u);
  ASSERT_EQ(thet.size(), 1u);
  EXPECT_EQ(thet[0].size(), 32u);
  EXPECT_EQ(r.File("AVECT.COL").at(0).size(), 10u);
}

TEST(Chaincal, SameSeedAndAnswersGiveTheSameFiles) {
  ChaincalRun first("S\n5\n3\n4242\n2\n2\n3\n"), again("S\n5\n3\n4242\n2\n2\n3\n"),
      other("S\n5\n3\n4243\n2\n2\n3\n");
  for (const char* name : {"ITEM.OUT", "THET.OUT", "AVECT.COL", "GVECT.COL"}) {
    EXPECT_EQ(first.folder.Contents(name), again.folder.Contents(name)) << name;
    EXPECT_NE(first.folder.Contents(name), other.folder.Contents(name)) << name;
  }
}

// Bad files and bad counts end the run with exit status 1: files with the
// error report of their cause, counts with a message of the program's own.
// The log holds the answers given so far.
TEST(Chaincal, BadFilesAndCountsEndTheRun) {
  auto directory = [](const char* name) {
    return [name](const WorkFolder& f) { mkdir(f.Path(name).c_str(), 0777); };
  };
  auto full_disk = [](const char* name) {
    return [name](const WorkFolder& f) { std::filesystem::create_symlink("/dev/full", f.Path(name)); };
  };
  struct Case {
    const char* what;
    std::string answers;
    const char* responses;
    std::function<void(const WorkFolder&)> prepare;
    std::string last_line;  // a report is matched up to its address
    std::size_t log_lines;
  };
  const std::string all = "T\n5\n3\n123456\n1\n1\n1\n";
  const Case cases[] = {
      {"no response file", all, nullptr, nullptr, "File not found in module CHAINCAL", 3},
      {"response file too short", all, "0 1 0 1 0 1 0 1 0 1 0 1 0 1\r\n", nullptr,
       "Input past end of file in module CHAINCAL", 3},
      {"counts far beyond the file", "T\n1E7\n1E7\n", kSmall, nullptr,
       "Input past end of file in module CHAINCAL", 3},
      {"an item that is not a number", all, "0 1 0 1 0 1 0 one 0 1 0 1 0 1 1\r\n", nullptr,
       "Unprintable error in module CHAINCAL", 3},
      {"a number too large", all, "0 1 0 1 0 1 0 1E39 0 1 0 1 0 1 1\r\n", nullptr,
       "Overflow in module CHAINCAL", 3},
      {"a result file that cannot be opened", all, kResponses, directory("ITEM.OUT"),
       "Permission denied in module CHAINCAL", 7},
      {"a result file that cannot be written", all, kResponses, full_disk("THET.OUT"),
       "Disk full in module CHAINCAL", 7},
      {"a log that cannot be written", all, kResponses, full_disk("GIBBS.LOG"),
       "Disk full in module CHAINCAL", 0},
      {"a seed whose negation overflows", "T\n5\n3\n-2147483648\n", kResponses, nullptr,
       "Overflow in module CHAINCAL", 4},
      {"negative examinees", "T\n-1\n", kResponses, nullptr,
       "THE NUMBER OF EXAMINEES MUST NOT BE NEGATIVE", 2},
      {"no items", "T\n5\n0\n", kResponses, nullptr, "THE NUMBER OF ITEMS MUST BE AT LEAST 1", 3},
      {"less than one item", "T\n5\n.5\n", kResponses, nullptr,
       "THE NUMBER OF ITEMS MUST BE AT LEAST 1", 3},
      // single precision counts without a gap up to 2^24 (16777217 is
      // stored as 16777216)
      {"more examinees than can be counted", "T\n16777218\n", kResponses, nullptr,
       "THE NUMBER OF EXAMINEES MUST BE AT MOST 16777216", 2},
      {"more items than can be counted", "T\n5\n16777218\n", nullptr, nullptr,
       "THE NUMBER OF ITEMS MUST BE AT MOST 16777216", 3},
      {"a last iteration that cannot be counted", "T\n5\n3\n123456\n16777200\n1\n100\n",
       kResponses, nullptr, "THE RUN MUST END BY ITERATION 16777216", 7},
      {"a first iteration that cannot be counted", "T\n5\n3\n123456\n3E38\n1\n1\n",
       kResponses, nullptr, "THE RUN MUST END BY ITERATION 16777216", 7},
      {"a last iteration that overflows", "T\n5\n3\n123456\n1\n3E38\n3E38\n", kResponses,
       nullptr, "Overflow in module CHAINCAL", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChaincalRun r(c.answers, c.responses, c.prepare);
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.console.size(), 2u);
    EXPECT_EQ(r.console.back().substr(0, c.last_line.size()), c.last_line);
    if (c.last_line.find(" in module ") != std::string::npos) {
      EXPECT_TRUE(irt::testing::IsStopLine("STOP" + r.console.back().substr(
                                                        r.console.back().find(" in module ")),
                                           "CHAINCAL"))
          << r.console.back();
      EXPECT_EQ(r.console[r.console.size() - 2], "");
    }
    if (c.log_lines > 0) {
      EXPECT_EQ(r.File("GIBBS.LOG").size(), c.log_lines);
    }
    if (c.last_line.starts_with("THE RUN")) {
      EXPECT_FALSE(r.folder.Exists("ITEM.OUT"));
    }
  }
}

// An answer that is not stored as 0 or 1 ends the run once the whole table
// is read, before the seed is asked; every way of writing 0 or 1 is taken.
TEST(Chaincal, AnswersOtherThanZeroOrOneAreRefused) {
  // examinee 3, item 2 of five examinees by three items
  auto with = [](const std::string& answer) {
    return "0 0 1\r\n0 1 1\r\n1 " + answer + " 0\r\n0 1 0\r\n1 1 0\r\n";
  };
  for (const char* answer : {"9", "2", "-1", "0.5", "1E38", "1.0000001"}) {
    SCOPED_TRACE(answer);
    ChaincalRun r("T\n5\n3\n123456\n1\n1\n1\n", with(answer).c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console.back(), "THE ANSWER OF EXAMINEE 3 TO ITEM 2 IS NOT 0 OR 1");
    EXPECT_EQ(r.File("GIBBS.LOG").size(), 3u);
  }
  // the first in reading order is the one named, after every value is read
  ChaincalRun first("T\n2\n2\n", "1 0\r\n7 5\r\n");
  EXPECT_EQ(first.console.back(), "THE ANSWER OF EXAMINEE 2 TO ITEM 1 IS NOT 0 OR 1");
  ChaincalRun short_file("T\n2\n2\n", "1 7\r\n0\r\n");
  EXPECT_EQ(short_file.console.back().rfind("Input past end of file in module CHAINCAL", 0), 0u);
  const std::string answers = "T\n5\n3\n123456\n1\n1\n2\n";
  ChaincalRun plain(answers, with("1").c_str());
  for (const char* written : {"1.0", "01", "+1", "1E0", "&H1", "1!"}) {
    SCOPED_TRACE(written);
    ChaincalRun r(answers, with(written).c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.File("ITEM.OUT"), plain.File("ITEM.OUT"));
  }
  ChaincalRun zero(answers, with("0").c_str());
  for (const char* written : {"-0", "0.", "00", "0E5"}) {
    SCOPED_TRACE(written);
    ChaincalRun r(answers, with(written).c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.File("ITEM.OUT"), zero.File("ITEM.OUT"));
  }
}

// An item answered against the rest of the test (here item 10 is the
// reverse of item 1) puts its slope's posterior far below 0: after a million
// attempts at a positive slope in one iteration the run ends, with every
// recording before that iteration whole and the unfinished one left out.
TEST(Chaincal, ASlopeThatStaysAtOrBelowZeroEndsTheRun) {
  std::string responses = irt::testing::SimulateResponses(100, 10, 1).responses;
  // each line is "a b c ... j\r\n": the last answer becomes 1 - the first
  for (std::size_t line = 0; line < responses.size(); line = responses.find('\n', line) + 1) {
    responses[line + 18] = responses[line] == '1' ? '0' : '1';
  }
  WorkFolder folder;
  folder.Put("IRPB.DAT", responses);
  auto run = irt::testing::RunWithin(PROGRAM_CHAINCAL, "REVERSED\n100\n10\n123456\n1\n1\n50\n",
                                     120, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
  auto console = Lines(run.output);
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back(), "NO POSITIVE SLOPE DRAWN FOR ITEM 10 IN 1000000 TRIES");
  std::size_t iterations = irt::testing::Count(console, "ITERATION= ");
  ASSERT_GE(iterations, 1u);
  EXPECT_LT(iterations, 50u);
  EXPECT_EQ(irt::testing::WholeRecordings(folder, 100, 10), iterations - 1);
}

// A write that fails in the middle of a recording, at its end or from inside
// a print of a recording larger than a file's buffer (here past a file-size
// limit, which counts as a full disk): every result file is cut back to its
// last whole recording.
TEST(Chaincal, AFailedWriteLeavesWholeRecordings) {
  struct Case {
    const char* what;
    int examinees;
    const char* blocks;  // the limit, in blocks of 512 bytes
    std::size_t whole;   // THET.OUT takes 32 bytes an examinee
  };
  const Case cases[] = {
      {"at the end of the recording", 20, "4", 3},
      {"inside a print", 3000, "400", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    std::string responses;
    for (int j = 0; j < c.examinees; ++j) responses += j % 2 == 0 ? "0 1 1\r\n" : "1 0 1\r\n";
    folder.Put("IRPB.DAT", responses);
    const std::string n = std::to_string(c.examinees);
    auto run = irt::testing::RunWithin(
        {"/bin/sh", "-c", std::string("ulimit -f ") + c.blocks + " && exec \"$0\"",
         PROGRAM_CHAINCAL},
        "LIMITED\n" + n + "\n3\n7\n1\n1\n20\n", 60, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "");
    auto console = Lines(run.output);
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().rfind("Disk full in module CHAINCAL at address ", 0), 0u)
        << console.back();
    EXPECT_EQ(irt::testing::WholeRecordings(folder, c.examinees, 3), c.whole);
  }
}

// A run stopped from outside, here at the end of its time, keeps every
// recording it has made, each line whole.
TEST(Chaincal, StoppedRunKeepsItsRecordings) {
  WorkFolder folder;
  folder.Put("IRPB.DAT", kSmall);
  auto run = irt::testing::RunWithin(PROGRAM_CHAINCAL, "S\n3\n2\n7\n1\n1\n1E7\n", .5,
                                     folder.path());
  ASSERT_TRUE(run.timed_out);
  for (auto [name, lines_per_recording] :
       {std::pair{"ITEM.OUT", 2}, {"THET.OUT", 3}, {"AVECT.COL", 2}, {"GVECT.COL", 2}}) {
    std::string text = folder.Contents(name);
    ASSERT_GE(text.size(), 2u) << name;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
    EXPECT_EQ(Lines(text).size() % lines_per_recording, 0u) << name;
  }
}

// No examinees: the items are still sampled, from their prior and the
// augmented responses of nobody.
TEST(Chaincal, NoExaminees) {
  ChaincalRun r("T\n0\n2\n99\n1\n1\n2\n", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.File("ITEM.OUT").size(), 4u);
  EXPECT_EQ(r.File("THET.OUT").size(), 0u);
}

}  // namespace
