// The console of a program: its print channel, its questions, the screen
// clear, and the ways a program ends (silently, with the stop report, or with
// an error report). A program is a function of its Console, run by RunProgram.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/number.h"
#include "console/print_channel.h"
#include "console/terminal.h"
#include "console/text_file.h"

namespace irt {

// Thrown to end the program; RunProgram writes the report.
struct ProgramStop {
  std::string address;
};
struct ProgramBreak {};
struct ProgramFailed {};
// A signal that ends the program: one caught at a question, or one that
// stopped it once it had its files in order. It ends by that signal, with
// nothing more on the console (lost output is still reported, on standard
// error).
struct ProgramSignal {
  int signal;
};

class Console {
 public:
  explicit Console(Terminal& terminal);

  PrintChannel& out() { return out_; }
  template <class... Items>
  void print(const Items&... items) {
    out_.print(items...);
  }

  // The prompt, "? ", one line. A refused answer is asked again after
  // "Redo from start" (and "Overflow" for a number too large).
  std::string AskText(std::string_view prompt, Where where = Where::current());
  Single AskNumber(std::string_view prompt, Where where = Where::current());
  std::int32_t AskInteger(std::string_view prompt, Where where = Where::current());

  void ClearScreen();

  // Opens a text file in the working directory for writing (created or
  // emptied) or for reading. The console keeps it open until the program
  // closes it; every way the program ends closes the files still open, and
  // does so before its report.
  OutputFile& OpenOutput(std::string_view name, Where where = Where::current()) {
    return OpenOutput(name, OutputFile::Emptied::AtOpening, where);
  }
  OutputFile& OpenOutput(std::string_view name, OutputFile::Emptied emptied,
                         Where where = Where::current());
  InputFile& OpenInput(std::string_view name, Where where = Where::current());
  // The normal end: completes every file still open, with the report of a
  // write that fails.
  void CloseFiles();
  // The end on a report: closes every file as it stands.
  void AbandonFiles();

  Terminal& terminal() { return terminal_; }

 private:
  // Writes the question and reads its line; ends the program at the end of
  // input or at the break key.
  std::string Question(std::string_view prompt, const Where& where);
  void Refuse(bool overflow);

  Terminal& terminal_;
  PrintChannel out_;
  std::vector<std::unique_ptr<OutputFile>> outputs_;
  std::vector<std::unique_ptr<InputFile>> inputs_;
};

// The stop report: one more line break, then the error report "STOP".
[[noreturn]] void StopProgram(Where where = Where::current());
// An error report with this message.
[[noreturn]] void FailProgram(const char* message, Where where = Where::current());
// The end after a failure that the program has already reported in its own
// words (a matrix that cannot be inverted): nothing more is written, no key
// is waited for, and the exit status is 1.
[[noreturn]] void EndProgramAfterFailure();

// Runs a program on a terminal and returns its exit status: 0 at its end and
// after the stop report, 1 after an error report or a reported failure.
// Memory exhausted is the error "Out of memory". After the break key
// ("*Break*"), or a signal that the program caught (a stop signal caught
// before a report included), it flushes its output, reports output lost, and
// ends by that signal itself; a terminal that cannot end the process so
// returns, and so does this, with 128 + the signal.
int RunProgram(std::string_view name, Terminal& terminal,
               const std::function<void(Console&)>& program);
// The same on the process's standard input and output, with the signals'
// settings at the start noted and SIGXFSZ ignored first of all.
int RunProgram(std::string_view name, const std::function<void(Console&)>& program);

}  // namespace irt
