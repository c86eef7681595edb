// A terminal for tests: answers from a script, every byte written kept.
#pragma once

#include <signal.h>

#include <deque>
#include <string>

#include "console/terminal.h"

namespace irt::testing {

class ScriptedTerminal : public Terminal {
 public:
  // A script entry of kBreak stands for the break key at that question,
  // one of kTerminate for SIGTERM.
  static constexpr const char* kBreak = "\x03<break>";
  static constexpr const char* kTerminate = "\x03<SIGTERM>";

  ScriptedTerminal(std::deque<std::string> answers, bool interactive = false)
      : answers_(std::move(answers)), interactive_(interactive) {}

  void Write(std::string_view bytes) override { output.append(bytes); }
  Read ReadLine(std::string& line) override {
    if (answers_.empty()) return Read::EndOfInput;
    line = answers_.front();
    answers_.pop_front();
    if (line == kBreak) return Read::Break;
    if (line == kTerminate) return Read::Signal;
    if (interactive_) output += line + "\r\n";  // what the terminal's echo shows
    return Read::Line;
  }
  bool EchoesInput() const override { return interactive_; }
  bool Interactive() const override { return interactive_; }
  bool OutputIsTerminal() const override { return interactive_; }
  void ClearScreen() override { output += "<clear>"; }
  void DiscardTypeAhead() override { output += "<discard>"; }
  int WaitForKey() override {
    output += "<key>";
    return 0;
  }
  int EndingSignal() const override { return SIGTERM; }
  // Notes the signal instead of ending the process by it.
  void EndBySignal(int signal) override { ended_by_signal = signal; }
  bool OutputLost() const override { return output_lost; }
  void WriteError(std::string_view bytes) override { errors.append(bytes); }

  std::string output;
  bool output_lost = false;  // the output is said to be lost
  std::string errors;        // what was written where the output cannot go
  int ended_by_signal = 0;   // the signal the program would have ended by

 private:
  std::deque<std::string> answers_;
  bool interactive_;
};

}  // namespace irt::testing
