/*
 * Runs small programs in the test's own process through RunProgram, with a scripted terminal that
 * supplies the answers and records what is written. RunWith gathers the status, the output and the
 * ending signal, and WithoutAddress removes the part of a report that varies. The tests compare
 * whole outputs, so that every blank line, echo and key wait counts, for redirected and for
 * interactive runs.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include "console/builtin_data.h"
#include "console/console.h"
#include "console/signals.h"
#include "console/tests/scripted_terminal.h"

namespace irt {
namespace {

using testing::ScriptedTerminal;

struct Outcome {
  int status;
  std::string output;
  int signal;  // the signal the program ended by, 0 for none
};

// An empty `answers` puts the end of input at the first question. The terminal lives only for this
// call, so the result takes copies of what it recorded.
Outcome RunWith(std::deque<std::string> answers, const std::function<void(Console&)>& program,
            bool interactive = false) {
  ScriptedTerminal terminal(std::move(answers), interactive);
  int status = RunProgram("itemcal", terminal, program);
  return {status, terminal.output, terminal.ended_by_signal};
}

// The report line without its address, and the address's form.
std::string WithoutAddress(std::string output) {
  auto at = output.find(" at address ");
  if (at == std::string::npos) return output;
  // " at address " is 12 characters long, and the address after it takes 9: four digits, a colon,
  // four more. Only those 9 are erased, which is why the expected reports end in "at address " and
  // a blank.
  std::string address = output.substr(at + 12, 9);
  EXPECT_TRUE(std::isxdigit(address[0]) && address[4] == ':') << address;
  return output.erase(at + 12, 9);
}

TEST(Questions, WriteThePromptAndEchoTheAnswerWhenRedirected) {
  // The echo shows the line as typed, with its leading blank, while the program gets "y" without
  // it.
  Outcome r = RunWith({" y"}, [](Console& con) { EXPECT_EQ(con.AskText("TRACE ALL? Y/N "), "y"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "TRACE ALL? Y/N ?  y\r\n");
}

TEST(Questions, LeaveTheEchoToTheTerminal) {
  // The typed Y must stand in the output once: a second echo by the console would double it.
  Outcome r = RunWith({"Y"}, [](Console& con) { con.AskText("TRACE ALL? Y/N "); con.print("A"); },
                  true);
  EXPECT_EQ(r.output, "TRACE ALL? Y/N ? Y\r\nA\r\n");
}

TEST(Questions, RefusedAnswersAreAskedAgain) {
  Single got;
  // The number question uses up all four lines, so AskText ends the run and its comparison with
  // "x" is never made. `got` lives outside the program and can still be checked after that.
  Outcome r = RunWith({"abc", "1E39", "Y,", "2.5"}, [&](Console& con) {
    got = con.AskNumber("ENTER NUMBER OF CYCLES TO DO ");
    EXPECT_EQ(con.AskText("Q "), "x");
  });
  // "Y," is refused as a number; the text question then meets the end of input
  EXPECT_EQ(got.value(), 2.5f);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(WithoutAddress(r.output),
            "ENTER NUMBER OF CYCLES TO DO ? abc\r\n\r\nRedo from start\r\n"
            "ENTER NUMBER OF CYCLES TO DO ? 1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
            "ENTER NUMBER OF CYCLES TO DO ? Y,\r\n\r\nRedo from start\r\n"
            "ENTER NUMBER OF CYCLES TO DO ? 2.5\r\n"
            "Q ? \r\nInput past end of file in module ITEMCAL  at address \r\n");
}

TEST(Questions, RefusedTextAnswer) {
  Outcome r = RunWith({"Y,", "Y"}, [](Console& con) { EXPECT_EQ(con.AskText("A "), "Y"); });
  EXPECT_EQ(r.output, "A ? Y,\r\n\r\nRedo from start\r\nA ? Y\r\n");
}

TEST(Questions, IntegerAnswers) {
  // 3000000000 is above the 32-bit limit of 2147483647. -7.5 lies halfway between -7 and -8 and
  // goes to the even one.
  Outcome r = RunWith({"3000000000", "-7.5"},
                  [](Console& con) { EXPECT_EQ(con.AskInteger("SEED "), -8); });
  EXPECT_EQ(r.output, "SEED ? 3000000000\r\n\r\nOverflow\r\nRedo from start\r\nSEED ? -7.5\r\n");
}

// The break key ends the program by SIGINT itself, once "*Break*" and the
// key wait are done.
TEST(Questions, BreakKeyEndsTheProgram) {
  Outcome piped = RunWith({ScriptedTerminal::kBreak}, [](Console& con) { con.AskText("A "); });
  EXPECT_EQ(piped.signal, SIGINT);
  EXPECT_EQ(piped.output, "A ? <discard>*Break*");
  Outcome seen = RunWith({ScriptedTerminal::kBreak}, [](Console& con) { con.AskText("A "); }, true);
  EXPECT_EQ(seen.signal, SIGINT);
  EXPECT_EQ(seen.output,
            "A ? <discard>*Break*\r\nHit any key to return to system<discard><key>\r\n");
}

// Another signal caught at a question ends the program by it, with nothing
// more written.
TEST(Questions, AnEndingSignalEndsTheProgram) {
  // Both kinds of run are tried because an interactive one would show a key wait if this end made
  // one.
  for (bool interactive : {false, true}) {
    Outcome r = RunWith({ScriptedTerminal::kTerminate}, [](Console& con) { con.AskText("A "); },
                        interactive);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.output, "A ? ");
  }
}

// A stop signal caught while files are written, then a failure: the report
// is the last line, with no key wait and no "*Break*", and the program ends
// by the signal caught.
TEST(Reports, AStopCaughtBeforeAFailureIsNotLost) {
  for (int signal : {SIGTERM, SIGINT}) {
    Outcome r = RunWith({}, [signal](Console& con) {
      // Must come before the raise, whose default action would end the test process itself. raise
      // returns only after the handler has run, so Caught can be checked at once.
      StopSignals stops;
      raise(signal);
      EXPECT_EQ(stops.Caught(), signal);
      con.print("LAST");
      FailProgram("Disk full");
    }, true);
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(WithoutAddress(r.output), "LAST\r\n\r\nDisk full in module ITEMCAL  at address \r\n");
  }
  // once acted on, a stop is gone
  Outcome later = RunWith({}, [](Console&) { FailProgram("Overflow"); }, true);
  EXPECT_EQ(later.signal, 0);
  EXPECT_EQ(later.status, 1);
}

TEST(Reports, StopReportAfterTheLastLine) {
  // The report starts after two empty lines, where an error's report has one, and the status stays
  // 0.
  auto program = [](Console& con) {
    con.print("LAST");
    StopProgram();
  };
  Outcome piped = RunWith({}, program);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(WithoutAddress(piped.output),
            "LAST\r\n\r\n\r\nSTOP in module ITEMCAL  at address \r\n");
  Outcome seen = RunWith({}, program, true);
  EXPECT_EQ(WithoutAddress(seen.output),
            "LAST\r\n\r\n\r\nSTOP in module ITEMCAL  at address \r\n\r\n"
            "Hit any key to return to system<discard><key>\r\n");
}

TEST(Reports, ErrorReportBreaksAnOpenLine) {
  Outcome r = RunWith({}, [](Console& con) {
    // The line is left open on purpose: the line break that starts a report makes an empty line
    // after a finished line, but here it only ends HALF.
    con.print("HALF", open);
    Single zero = 0;
    // The division itself ends the run with status 1.
    Single s = 1 / zero;
    (void)s;
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(WithoutAddress(r.output), "HALF\r\nDivision by zero in module ITEMCAL  at address \r\n");
}

TEST(Reports, EightLetterNamesAreNotPadded) {
  // ITEMCAL has seven letters and is filled up to eight, which gives the two blanks before "at" in
  // the other reports; ABILMEAN fills the field and leaves one.
  ScriptedTerminal terminal({});
  RunProgram("abilmean", terminal, [](Console&) { FailProgram("Overflow"); });
  EXPECT_EQ(WithoutAddress(terminal.output), "\r\nOverflow in module ABILMEAN at address \r\n");
}

TEST(Reports, FailureAlreadyReportedEndsWithStatusOne) {
  auto program = [](Console& con) {
    con.print("THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE");
    // Does not return and adds no report or key wait, so the program's own message stays the last
    // line in both kinds of run.
    EndProgramAfterFailure();
    con.print("NOT REACHED");
  };
  for (bool interactive : {false, true}) {
    Outcome r = RunWith({}, program, interactive);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE\r\n");
  }
}

// Output that could not be written (redirected output on a full disk) makes
// every end a failure, reported where it can still be read.
TEST(Reports, LostOutputIsAFailure) {
  struct Case {
    std::function<void(Console&)> program;
    int status;
    int signal;  // the break key ends by SIGINT, after the report
  };
  // The four ways to end: running to the end, STOP, a failure and the break key. The first two
  // would give status 0 if the output had not been lost. The last gives 130, which is 128 + SIGINT
  // (2).
  const Case cases[] = {
      {[](Console& con) { con.print("DONE"); }, 1, 0},
      {[](Console&) { StopProgram(); }, 1, 0},
      {[](Console&) { FailProgram("Overflow"); }, 1, 0},
      {[](Console& con) { con.AskText("A "); }, 130, SIGINT},
  };
  for (const Case& c : cases) {
    // Each case is given the break key, but only the one that asks a question reads it.
    ScriptedTerminal terminal({ScriptedTerminal::kBreak});
    terminal.output_lost = true;
    EXPECT_EQ(RunProgram("itemcal", terminal, c.program), c.status);
    EXPECT_EQ(terminal.ended_by_signal, c.signal);
    EXPECT_EQ(WithoutAddress(terminal.errors), "Disk full in module ITEMCAL  at address \n");
  }
}

TEST(Reports, SilentEnd) {
  Outcome r = RunWith({}, [](Console& con) { con.print("DONE"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "DONE\r\n");
}

TEST(BuiltInDataTest, ReadsItemsInOrderAndEndsPastTheLast) {
  Outcome r = RunWith({}, [](Console& con) {
    // Reading runs on from the first string into the second. "00000" is read as text, since a
    // number would lose its zeros. The sixth read finds nothing left and ends the program after
    // READ.
    BuiltInData data{"1, -4.0000, .000119", " 00000,  3"};
    EXPECT_EQ(data.ReadNumber().value(), 1);
    EXPECT_EQ(data.ReadNumber().value(), -4);
    EXPECT_EQ(data.ReadNumber().value(), .000119f);
    EXPECT_EQ(data.ReadText(), "00000");
    EXPECT_EQ(data.ReadNumber().value(), 3);
    con.print("READ");
    data.ReadNumber();
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(WithoutAddress(r.output), "READ\r\n\r\nOut of DATA in module ITEMCAL  at address \r\n");
}

TEST(ClearScreenTest, ClearsATerminalAndOnlyEndsALineElsewhere) {
  auto program = [](Console& con) {
    con.print("A", open);
    con.ClearScreen();
    con.print("B");
  };
  // Redirected output keeps A and has its open line ended; on a terminal the clearing takes the
  // place of the line break.
  EXPECT_EQ(RunWith({}, program).output, "A\r\nB\r\n");
  EXPECT_EQ(RunWith({}, program, true).output, "A<clear>B\r\n");
}

}  // namespace
}  // namespace irt
