/*
 * Checks how numbers are read from text files, how print lines reach them, and how a program's end
 * treats files still open. The first tests call NextFileNumber on plain strings, with a position
 * that each call moves on; the FileTest cases use real files in a folder of their own. The last
 * ones run a whole program through RunProgram with a scripted terminal and compare its exit
 * status, its output and the files left behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "console/text_file.h"

namespace irt {
namespace {

using Status = FileNumber::Status;

// Every result of reading `text` number by number, up to its end or its
// first error, as "1|0|end" or "1|not a number".
std::string ReadAll(std::string_view text) {
  std::string got;
  std::size_t position = 0;
  // The limit keeps a reader that fails to move `position` from looping forever; the result then
  // ends in "..." and matches no expected text.
  for (int guard = 0; guard < 100; ++guard) {
    FileNumber n = NextFileNumber(text, position);
    if (!got.empty()) got += "|";
    switch (n.status) {
      case Status::Number: {
        std::ostringstream s;
        s << n.value;
        got += s.str();
        // Goes on with the for loop; the other cases return, so nothing after the first error is
        // read.
        continue;
      }
      case Status::End:
        return got + "end";
      case Status::NotANumber:
        return got + "not a number";
      case Status::Overflow:
        return got + "overflow";
    }
  }
  return got + "...";
}

TEST(FileNumbers, ItemsAreSplitBeforeTheyAreRead) {
  struct Case {
    const char* text;
    const char* numbers;
  };
  // Blanks, tabs, commas and line ends all separate items, and a run of them counts as one
  // separator, so ",," yields no zero. A D exponent, a &H prefix and a trailing ! are accepted as
  // parts of a number.
  const Case cases[] = {
      {"1 0\r\n0,1\r\n", "1|0|0|1|end"},
      {"1 0", "1|0|end"},  // two items, where a typed answer "1 0" is 10
      {"  ,, 1,,\t0\n\n", "1|0|end"},
      {"", "end"},
      {" \r\n,", "end"},
      {"1.5E1 2.5d1 &H10 3! -.5", "15|25|16|3|-0.5|end"},
      {"1\n0x", "1|not a number"},
      {"1 abc 0", "1|not a number"},
      {"\"1\"", "not a number"},
      {"1E39", "overflow"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.text), c.numbers) << c.text;
}

// An item is at most 65,536 characters long: a longer one is not a number,
// and it is refused at its 65,537th character, however long it goes on.
TEST(FileNumbers, AnOverlongItemIsNotANumber) {
  // One short of the limit, so that adding "1" gives an item of exactly the greatest length and
  // adding "00" one that is a character too long.
  const std::string longest(kLongestFileItem - 1, '0');
  EXPECT_EQ(ReadAll(longest + "1 0"), "1|0|end");
  EXPECT_EQ(ReadAll(longest + "00 1"), "not a number");
  std::string endless = std::string(kLongestFileItem + 1, '0') + std::string(100000, '0');
  std::size_t position = 0;
  EXPECT_EQ(NextFileNumber(endless, position).status, Status::NotANumber);
  // The reader stops just after the character that broke the limit and leaves the other zeros
  // unread.
  EXPECT_EQ(position, kLongestFileItem + 1);
}

TEST(FileNumbers, AnErrorMovesPastItsItem) {
  std::size_t position = 0;
  EXPECT_EQ(NextFileNumber("x 1", position).status, Status::NotANumber);
  // Continues from the position the failed call left; had that stayed on the x, this call would
  // fail in the same way.
  FileNumber n = NextFileNumber("x 1", position);
  EXPECT_EQ(n.status, Status::Number);
  EXPECT_EQ(n.value, 1.0f);
}

// A fresh folder for the files of one test.
class FileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  std::string Contents(const std::string& name) const { return folder_.Contents(name); }
  void Put(const std::string& name, const std::string& text) const { folder_.Put(name, text); }

  // Each test gets its own fixture object and so a new folder, which is removed with its contents
  // when the test ends.
  testing::WorkFolder folder_;
};

// The message of the fault that `body` ends with, or "" when it ends normally.
template <class Body>
std::string FaultOf(Body body) {
  try {
    body();
  } catch (const ProgramFault& fault) {
    return fault.message;
  }
  return "";
}

TEST_F(FileTest, OutputLinesEndInCrLfAndUseEveryZone) {
  // Opening for output must replace an existing file, not add to it.
  Put("OUT.TXT", "old contents that must go");
  OutputFile out(Path("OUT.TXT"), Where::current());
  out.print(std::string(70, 'x'), zone, "A");
  out.print(Using{"####.#####"}, Single(12), Single(-.5f));
  // The text is 17 characters long, so 11 blanks lead to the zone at column 29. The picture ended
  // with the line before, so 20 is printed in the ordinary form.
  out.print("NUMBER OF ITEMS= ", zone, Single(20));
  out.Close();
  EXPECT_EQ(Contents("OUT.TXT"), std::string(70, 'x') + std::string(14, ' ') + "A\r\n" +
                                     "  12.00000  -0.50000\r\n" +
                                     "NUMBER OF ITEMS= " + std::string(11, ' ') + " 20 \r\n");
}

TEST_F(FileTest, InputReadsNumberByNumberToItsEnd) {
  Put("IN.DAT", "1 0\r\n1,\r\n");
  InputFile in(Path("IN.DAT"), Where::current());
  EXPECT_EQ(in.ReadNumber().value(), 1.0f);
  EXPECT_EQ(in.ReadNumber().value(), 0.0f);
  EXPECT_EQ(in.ReadNumber().value(), 1.0f);
  // The comma and line end after the last number do not make another item, so the fourth read
  // meets the end of the file.
  EXPECT_EQ(FaultOf([&] { in.ReadNumber(); }), "Input past end of file");
}

TEST_F(FileTest, InputLongerThanOneBufferKeepsItsItems) {
  std::string text;
  // Makes about 107,000 characters, with both a blank and a line end as separators.
  for (int i = 0; i < 40000; ++i) text += i % 3 == 0 ? "1 " : "0\r\n";
  Put("BIG.DAT", text);
  InputFile in(Path("BIG.DAT"), Where::current());
  // ASSERT stops at the first wrong item instead of reporting thousands that follow from it.
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(in.ReadNumber().value(), i % 3 == 0 ? 1.0f : 0.0f);
  EXPECT_EQ(FaultOf([&] { in.ReadNumber(); }), "Input past end of file");
}

TEST_F(FileTest, FilesThatCannotBeOpenedOrWritten) {
  mkdir(Path("FOLDER").c_str(), 0777);
  Put("BAD.DAT", "1 two");
  struct Case {
    std::function<void()> body;
    const char* message;
  };
  // A missing file in an existing folder and a missing folder on the way to it have different
  // messages. A folder given as the file is refused for reading and writing alike.
  const Case cases[] = {
      {[&] { InputFile(Path("IRPB.DAT"), Where::current()); }, "File not found"},
      {[&] { InputFile(Path("NONE/IRPB.DAT"), Where::current()); }, "Path not found"},
      {[&] { InputFile(Path("FOLDER"), Where::current()); }, "Permission denied"},
      {[&] { OutputFile(Path("FOLDER"), Where::current()); }, "Permission denied"},
      {[&] { OutputFile(Path("NONE/ITEM.OUT"), Where::current()); }, "Path not found"},
      {[&] {
         // On Linux this device can be opened, but every write to it fails for lack of space;
         // Close is part of the body so that the fault comes up inside it at the latest.
         OutputFile full("/dev/full", Where::current());
         full.print("1");
         full.Close();
       },
       "Disk full"},
      {[&] {
         InputFile in(Path("BAD.DAT"), Where::current());
         in.ReadNumber();
         // The first read takes the 1; this one meets "two".
         in.ReadNumber();
       },
       "Unprintable error"},
      // an item with no end, in bounded memory
      {[&] { InputFile("/dev/zero", Where::current()).ReadNumber(); }, "Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.body), c.message);
}

// A terminal that notes, when the report line (or the break) is written,
// what the file holds at that moment. A question meets the break key.
class WatchingTerminal : public testing::ScriptedTerminal {
 public:
  WatchingTerminal(std::string watched)
      : ScriptedTerminal({kBreak}), watched_(std::move(watched)) {}
  void Write(std::string_view bytes) override {
    // Stored first, so that the search below sees the whole output, even when a report arrives in
    // several pieces.
    ScriptedTerminal::Write(bytes);
    if (seen_at_report.empty() && (output.find(" in module ") != std::string::npos ||
                                   output.find("*Break*") != std::string::npos)) {
      // Opens the file anew, so it sees only what has really been written to it, not text still
      // held in the program's buffers.
      std::ifstream in(watched_, std::ios::binary);
      seen_at_report = std::string(std::istreambuf_iterator<char>(in), {});
      // Marks an empty file as seen, so that a later write cannot replace the finding with newer
      // contents.
      if (seen_at_report.empty()) seen_at_report = "(empty)";
    }
  }
  std::string seen_at_report;

 private:
  std::string watched_;
};

TEST_F(FileTest, EveryEndClosesTheOpenFilesBeforeItsReport) {
  struct Case {
    std::function<void(Console&)> end;
    int status;
    bool report;
  };
  // The last case asks a question and meets the scripted break; its status 130 is the usual 128
  // plus 2 for SIGINT.
  const Case cases[] = {
      {[](Console&) {}, 0, false},
      {[](Console&) { FailProgram("Overflow"); }, 1, true},
      {[](Console&) { StopProgram(); }, 0, true},
      {[](Console&) { EndProgramAfterFailure(); }, 1, false},
      {[](Console&) { throw std::bad_alloc(); }, 1, true},
      {[](Console& con) { con.AskText("ENTER TITLE FOR RUN= "); }, 130, true},
  };
  for (const Case& c : cases) {
    WatchingTerminal terminal(Path("LOG"));
    int status = RunProgram("chaincal", terminal, [&](Console& con) {
      // The body never closes the log, so its text can be complete only if the end of the program
      // closes it.
      OutputFile& log = con.OpenOutput(Path("LOG"));
      log.print("TITLE");
      c.end(con);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Contents("LOG"), "TITLE\r\n");
    // The file must be complete by the time the report appears, not just after RunProgram has
    // returned.
    if (c.report) {
      EXPECT_EQ(terminal.seen_at_report, "TITLE\r\n");
    }
  }
}

TEST_F(FileTest, AFullDiskAtTheEndIsReported) {
  testing::ScriptedTerminal terminal({});
  int status = RunProgram("chaincal", terminal, [&](Console& con) {
    // The body does not close the file, so a write error that shows only on closing must still
    // give status 1 and a report.
    con.OpenOutput("/dev/full").print("1");
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(terminal.output.find("\r\nDisk full in module CHAINCAL at address "), std::string::npos)
      << terminal.output;
}

TEST(OutOfMemory, IsReported) {
  testing::ScriptedTerminal terminal({});
  int status = RunProgram("chaincal", terminal, [](Console&) { throw std::bad_alloc(); });
  EXPECT_EQ(status, 1);
  // The 40 characters stop inside the word "address", which leaves the address itself out of the
  // comparison.
  EXPECT_EQ(terminal.output.substr(0, 40), "\r\nOut of memory in module CHAINCAL at ad");
}

}  // namespace
}  // namespace irt
