// Runs a program of the suite with its standard input from a text and its
// output into a pipe, as a redirected run: scripted answers in, bytes out.
#pragma once

#include <string>
#include <vector>

namespace irt::testing {

struct Transcript {
  std::string output;  // every byte the program wrote
  int status = -1;     // its exit status
};

// `answers` is fed as standard input; an input of nullptr runs the program
// with /dev/null as its input.
Transcript Run(const std::string& program, const char* answers);

// The output cut into lines at CR LF (the last line may be unterminated).
std::vector<std::string> Lines(const std::string& output);

// Joins lines with CR LF after each.
std::string Crlf(const std::vector<std::string>& lines);

}  // namespace irt::testing
