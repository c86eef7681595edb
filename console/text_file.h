// Text files in the working directory: output files written through a file
// PrintChannel (the console's text without line-width breaks, lines ended by
// CR LF), and input files read number by number. A file that cannot be
// opened, read or written ends the program with the report of its cause:
// "File not found", "Path not found", "Permission denied", "Too many files",
// "Disk full", "Input past end of file".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/number.h"
#include "console/print_channel.h"

namespace irt {

// What the next item of a file's text gives.
struct FileNumber {
  enum class Status {
    Number,      // `value` holds it
    End,         // only separators were left
    NotANumber,  // the item does not have the syntax of a number
    Overflow     // the number is too large for single precision
  };
  Status status;
  float value;
};

// The most characters an item may have; a longer one is not a number.
inline constexpr std::size_t kLongestFileItem = 65536;

// The next number of `text` from `position` on; `position` moves past it (past
// the character that makes an item overlong, when it is one).
// Items are separated by commas, blanks, tabs and line ends (a run of them is
// one separator), and each item has the syntax of a typed number, so "1 0"
// is two items and "1,0" too.
FileNumber NextFileNumber(std::string_view text, std::size_t& position);

class OutputFile {
 public:
  // Creates the file, or empties it when it exists.
  OutputFile(std::string_view name, Where where);
  ~OutputFile();  // closes without a report when still open
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  PrintChannel& channel() { return channel_; }
  template <class... Items>
  void print(const Items&... items) {
    channel_.print(items...);
  }

  // From now on each line goes to the file as soon as it ends, so that it is
  // there whatever ends the program, a signal included. A write that fails
  // meanwhile is reported when the file is closed.
  void PassEachLine() { each_line_ = true; }

  // Passes every line written so far to the file, so that it stays there
  // whatever ends the program. A write that finds no room is "Disk full".
  void Flush(Where where = Where::current()) {
    if (fd_ >= 0) Drain(where);
  }
  // Completes the file, with the same report.
  void Close(Where where = Where::current());
  // Closes the file as it stands, without a report (the program is ending on
  // an error of its own).
  void Abandon();

 private:
  void Write(std::string_view bytes);
  // Writes out and empties the buffer; false when a write finds no room.
  bool WriteBuffer();
  void Drain(const Where& where);

  int fd_ = -1;
  Where opened_;
  bool each_line_ = false;
  bool lost_ = false;  // a line passed on at once did not reach the file
  std::string buffer_;
  PrintChannel channel_;
};

class InputFile {
 public:
  // Opens an existing file.
  InputFile(std::string_view name, Where where);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next number item. Past the last item it is "Input past end of
  // file"; an item that is not a number is "Unprintable error".
  Single ReadNumber(Where where = Where::current());

  void Close();

 private:
  int NextByte(const Where& where);  // -1 at the end of the file

  int fd_ = -1;
  char buffer_[65536];
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

}  // namespace irt
