// What the console needs of the machine: writing bytes, reading one line,
// whether input and output are a terminal, clearing the screen and waiting
// for one key. The real terminal is in posix_terminal.cpp; tests supply a
// scripted one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace irt {

class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() {}
  // Shows what has been written at once where someone may be watching it (a
  // terminal, a pipe), and leaves it buffered in a file.
  virtual void ShowNow() {}
  // Whether written output has been lost (redirected output on a full
  // disk), and where the report of that goes instead.
  virtual bool OutputLost() const { return false; }
  virtual void WriteError(std::string_view) {}

  // Break: the break key at the question; Signal: a signal that ends the
  // program (EndingSignal).
  enum class Read { Line, EndOfInput, Break, Signal };
  // The most characters of one line that are kept.
  static constexpr std::size_t kLongestAnswer = 65536;
  // One line without its line end (a trailing CR is removed too); of a
  // longer line only its first kLongestAnswer characters.
  virtual Read ReadLine(std::string& line) = 0;

  // Input and output are the same terminal, whose echo shows what is typed.
  virtual bool EchoesInput() const = 0;
  // Input and output are both terminals: the reports wait for a key.
  virtual bool Interactive() const = 0;
  // Output is a terminal, which can be cleared.
  virtual bool OutputIsTerminal() const = 0;

  // The signal that ended the last read.
  virtual int EndingSignal() const { return 0; }

  // Ends the process by `signal`, with its default action; a terminal of
  // tests returns instead.
  virtual void EndBySignal(int /*signal*/) {}

  virtual void ClearScreen() = 0;
  virtual void DiscardTypeAhead() = 0;
  // A short pause, then one key, not shown. A signal that ends the program
  // ends the wait: the signal, or 0 after the key.
  virtual int WaitForKey() = 0;
};

// The process's standard input and output.
std::unique_ptr<Terminal> MakeStandardTerminal();

// Makes sure that standard input, output and error are open before any file
// is, so that no file is given a descriptor that the console writes to or
// reads from: a closed one is held by `null_device`, opened so that it
// refuses its stream's direction. False when that cannot be opened.
bool HoldStandardDescriptors(const char* null_device = "/dev/null");

}  // namespace irt
