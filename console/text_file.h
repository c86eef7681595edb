// Text files in the working directory: output files written through a file
// PrintChannel (the console's text without line-width breaks, lines ended by
// CR LF), and input files read number by number. A file that cannot be
// opened, read or written ends the program with the report of its cause:
// "File not found", "Path not found", "Permission denied", "Too many files",
// "Disk full", "Input past end of file".
#pragma once

#include <sys/types.h>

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
  // When an existing file is emptied: as it is opened, or by EmptyIfRegular.
  enum class Emptied { AtOpening, Later };
  // Creates the file, or opens it when it exists (and empties it, unless
  // that is left for later).
  OutputFile(std::string_view name, Where where, Emptied emptied = Emptied::AtOpening);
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
  // Empties a file opened with Emptied::Later, when it is a regular file (a
  // FIFO or a device holds nothing to empty).
  void EmptyIfRegular();

  // From now on the file is made of records, each ended by EndRecord once it
  // has been flushed: a file abandoned then drops what it holds of an
  // unfinished record and, when it is a regular file, is cut back to the end
  // of its last whole one.
  void KeepWholeRecords() { whole_records_ = true; }
  void EndRecord() { whole_length_ = written_; }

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
  bool regular_ = false;
  Where opened_;
  bool each_line_ = false;
  bool whole_records_ = false;
  off_t written_ = 0;       // bytes that have reached the file since it was emptied
  off_t whole_length_ = 0;  // its length at the end of its last whole record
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
