// What the console needs of the machine: writing bytes, reading one line,
// whether input and output are a terminal, clearing the screen and waiting
// for one key. The real terminal is in posix_terminal.cpp; tests supply a
// scripted one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace irt {

class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() {}
  // Whether written output has been lost (redirected output on a full
  // disk), and where the report of that goes instead.
  virtual bool OutputLost() const { return false; }
  virtual void WriteError(std::string_view) {}

  enum class Read { Line, EndOfInput, Break };
  // One line without its line end (a trailing CR is removed too).
  virtual Read ReadLine(std::string& line) = 0;

  // Input and output are the same terminal, whose echo shows what is typed.
  virtual bool EchoesInput() const = 0;
  // Input and output are both terminals: the reports wait for a key.
  virtual bool Interactive() const = 0;
  // Output is a terminal, which can be cleared.
  virtual bool OutputIsTerminal() const = 0;

  virtual void ClearScreen() = 0;
  virtual void DiscardTypeAhead() = 0;
  // A short pause, then one key, not shown.
  virtual void WaitForKey() = 0;
};

// The process's standard input and output.
std::unique_ptr<Terminal> MakeStandardTerminal();

}  // namespace irt
