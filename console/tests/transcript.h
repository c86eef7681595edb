// Runs a program of the suite with its standard input from a text and its
// output into a pipe, as a redirected run: scripted answers in, bytes out.
// Also the small readers and checks that the transcript tests share.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace irt::testing {

struct Transcript {
  std::string output;      // every byte the program wrote
  int status = -1;         // its exit status (128 + the signal that ended it)
  int signal = 0;          // the signal that ended it, or 0 when it exited
  std::string errors;      // what it wrote to standard error (RunWithin only)
  bool timed_out = false;  // killed at the time limit
  bool over_memory = false;  // killed on passing its memory limit (RunWithin only)
};

// How long Run and RunIn let a program run: far more than any run of the
// tests takes, even checked by the sanitizers on a loaded machine. One that
// has not ended by then is killed, and the test fails.
inline constexpr double kRunSeconds = 300;

// `answers` is fed as standard input; an input of nullptr runs the program
// with /dev/null as its input.
Transcript Run(const std::string& program, const char* answers);

// The same with `folder` as the program's working directory.
Transcript RunIn(const std::string& folder, const std::string& program, const char* answers);

// A fresh folder for the files of one run, removed with everything in it
// when it goes.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) const;
  // The bytes of a file; "" when it does not exist.
  std::string Contents(const std::string& name) const;
  bool Exists(const std::string& name) const;
  Transcript Run(const std::string& program, const std::string& answers) const {
    return RunIn(path_, program, answers.c_str());
  }

 private:
  std::string path_;
};

// The same with any bytes as answers, standard error kept in `errors`, and
// the program killed when it has not ended within `seconds` (`timed_out`,
// for the test to judge); in `folder` when one is given. With a memory limit,
// the program's resident memory is watched while it runs, and one that
// passes that many megabytes is killed and fails the test: a program that
// would hold without bound fails there, before the machine runs out.
Transcript RunWithin(const std::string& program, const std::string& answers, double seconds,
                     const std::string& folder = "", std::size_t memory_limit_mb = 0);
// The same with a command: a program and its arguments.
Transcript RunWithin(const std::vector<std::string>& command, const std::string& answers,
                     double seconds, const std::string& folder = "",
                     std::size_t memory_limit_mb = 0);

// Waits for the child process `child`, forked by the test, for at most
// `seconds`, and returns its wait status. One still running then is killed,
// with the process group that it leads if it leads one, and the test fails
// with `what` in its message.
int WaitWithin(pid_t child, double seconds, const std::string& what);

// The output cut into lines at CR LF (the last line may be unterminated).
std::vector<std::string> Lines(const std::string& output);

// Joins lines with CR LF after each.
std::string Crlf(const std::vector<std::string>& lines);

// Runs the program on `answers`, expects exit status 0 and returns the
// output cut into lines.
std::vector<std::string> RunLines(const std::string& program, const std::string& answers);

bool StartsWith(const std::string& line, const std::string& prefix);

// How many of `lines` begin with `prefix`.
std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix);

// The lines of `a`, then those of `b`.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

// Where `block` stands in `lines` as consecutive lines (the first place), or
// lines.size() when it is not there.
std::size_t Find(const std::vector<std::string>& lines, const std::vector<std::string>& block);

// How many of `lines` start with `prefix`.
std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

// The number printed after `label` on a line; a line without the label is a
// failure.
double ValueAfter(const std::string& line, const std::string& label);

// The touching fields of `width` characters of a picture row, read back as
// numbers.
std::vector<double> Fields(const std::string& row, std::size_t width);

// Whether `line` is "STOP in module NAME at address XXXX:XXXX", NAME being
// `program` in capitals padded to eight characters and XXXX four hexadecimal
// digits.
bool IsStopLine(const std::string& line, const std::string& program);

// The stop report that ends a run: two empty lines, then the stop line of
// `program` as the last line.
void ExpectStopReport(const std::vector<std::string>& lines, const std::string& program);

}  // namespace irt::testing
