#include "console/console.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <new>
#include <stdexcept>

#include "console/answer.h"
#include "console/signals.h"

namespace irt {

Console::Console(Terminal& terminal)
    : terminal_(terminal),
      out_(PrintChannel::Kind::Console, [&terminal](std::string_view b) { terminal.Write(b); }) {}

std::string Console::Question(std::string_view prompt, const Where& where) {
  out_.WriteChars(prompt);
  out_.WriteChars("? ");
  std::string line;
  switch (terminal_.ReadLine(line)) {
    case Terminal::Read::EndOfInput:
      throw ProgramFault{"Input past end of file", AddressOf(where)};
    case Terminal::Read::Break:
      throw ProgramBreak{};
    case Terminal::Read::Signal:
      throw ProgramSignal{terminal_.EndingSignal()};
    case Terminal::Read::Line:
      break;
  }
  if (terminal_.EchoesInput()) {
    out_.LineEndedElsewhere();
  } else {
    out_.WriteChars(line);
    out_.EndLine();
  }
  return line;
}

void Console::Refuse(bool overflow) {
  out_.EndLine();
  if (overflow) out_.print("Overflow");
  out_.print("Redo from start");
}

std::string Console::AskText(std::string_view prompt, Where where) {
  for (;;) {
    std::string text;
    if (ParseText(Question(prompt, where), text) == Parsed::Ok) return text;
    Refuse(false);
  }
}

Single Console::AskNumber(std::string_view prompt, Where where) {
  for (;;) {
    float value;
    Parsed p = ParseNumber(Question(prompt, where), value);
    if (p == Parsed::Ok) return Single(value);
    Refuse(p == Parsed::Overflow);
  }
}

std::int32_t Console::AskInteger(std::string_view prompt, Where where) {
  for (;;) {
    std::int32_t value;
    Parsed p = ParseInteger(Question(prompt, where), value);
    if (p == Parsed::Ok) return value;
    Refuse(p == Parsed::Overflow);
  }
}

void Console::ClearScreen() {
  if (terminal_.OutputIsTerminal()) {
    terminal_.ClearScreen();
    out_.LineEndedElsewhere();
  } else if (out_.column() != 0) {
    out_.EndLine();
  }
}

OutputFile& Console::OpenOutput(std::string_view name, OutputFile::Emptied emptied, Where where) {
  outputs_.push_back(std::make_unique<OutputFile>(name, where, emptied));
  return *outputs_.back();
}

InputFile& Console::OpenInput(std::string_view name, Where where) {
  inputs_.push_back(std::make_unique<InputFile>(name, where));
  return *inputs_.back();
}

void Console::CloseFiles() {
  for (auto& file : inputs_) file->Close();
  for (auto& file : outputs_) file->Close();
}

void Console::AbandonFiles() {
  for (auto& file : inputs_) file->Close();
  for (auto& file : outputs_) file->Abandon();
}

void StopProgram(Where where) { throw ProgramStop{AddressOf(where)}; }

void FailProgram(const char* message, Where where) { Fault(message, where); }

void EndProgramAfterFailure() { throw ProgramFailed{}; }

namespace {

// Line break, "Hit any key to return to system", the wait, a line break:
// only when a person sits at the terminal, and not when a stop signal has
// been caught, which ends the program at once. The signal that ended the
// wait, or 0.
int KeyWait(Console& con) {
  Terminal& t = con.terminal();
  if (!t.Interactive() || StopSignals::Pending() != 0) return 0;
  con.out().EndLine();
  con.out().WriteChars("Hit any key to return to system");
  t.Flush();
  t.DiscardTypeAhead();
  if (int signal = t.WaitForKey()) return signal;
  con.out().EndLine();
  return 0;
}

// "MESSAGE in module NAME     at address XXXX:XXXX"
std::string ReportLine(std::string_view name, std::string_view message, std::string_view address) {
  std::string module;
  for (char c : name) module.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (module.size() < 8) module.resize(8, ' ');
  return std::string(message) + " in module " + module + " at address " + std::string(address);
}

int Report(Console& con, std::string_view name, std::string_view message,
           std::string_view address) {
  con.out().EndLine();
  con.out().WriteChars(ReportLine(name, message, address));
  con.out().EndLine();
  return KeyWait(con);
}

}  // namespace

int RunProgram(std::string_view name, Terminal& terminal,
               const std::function<void(Console&)>& program) {
  Console con(terminal);
  int status = 0;
  int ending_signal = 0;  // the signal the program ends by, once its output is out
  // The end on a report closes the files as they stand; only then may a stop
  // signal end the program.
  auto abandon = [&con] {
    con.AbandonFiles();
    StopSignals::Release();
  };
  try {
    program(con);
    con.CloseFiles();
  } catch (const ProgramStop& stop) {
    abandon();
    con.out().EndLine();
    ending_signal = Report(con, name, "STOP", stop.address);
  } catch (const ProgramFault& fault) {
    abandon();
    ending_signal = Report(con, name, fault.message, fault.address);
    status = 1;
  } catch (const ProgramFailed&) {
    abandon();
    status = 1;
  } catch (const ProgramSignal& stopped) {
    abandon();
    ending_signal = stopped.signal;
  } catch (const ProgramBreak&) {
    abandon();
    terminal.DiscardTypeAhead();
    con.out().WriteChars("*Break*");
    ending_signal = KeyWait(con);
    if (ending_signal == 0) ending_signal = SIGINT;
  } catch (const std::bad_alloc&) {
    abandon();
    ending_signal = Report(con, name, "Out of memory", AddressOf(Where::current()));
    status = 1;
  } catch (const std::length_error&) {
    abandon();
    ending_signal = Report(con, name, "Out of memory", AddressOf(Where::current()));
    status = 1;
  }
  // A stop caught before a failure is not lost: the run ends by it.
  if (int stop = StopSignals::TakePending(); ending_signal == 0) ending_signal = stop;
  terminal.Flush();
  // Output that could not be written makes the run a failure, whatever its
  // end; the report goes where it can still be read.
  if (terminal.OutputLost()) {
    terminal.WriteError(ReportLine(name, "Disk full", AddressOf(Where::current())) + "\n");
    if (status == 0) status = 1;
  }
  // The death by a signal writes nothing out, so it comes last.
  if (ending_signal != 0) {
    terminal.EndBySignal(ending_signal);
    return 128 + ending_signal;
  }
  return status;
}

int RunProgram(std::string_view name, const std::function<void(Console&)>& program) {
  NoteSignalsAtStart();
  if (!HoldStandardDescriptors()) {
    // Where standard error is open, it says why; no file has been opened.
    std::string line = ReportLine(name, "Device unavailable", AddressOf(Where::current())) + "\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return 1;
  }
  auto terminal = MakeStandardTerminal();
  return RunProgram(name, *terminal, program);
}

}  // namespace irt
