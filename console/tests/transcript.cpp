#include "console/tests/transcript.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace irt::testing {

Transcript Run(const std::string& program, const char* answers) {
  char input_name[] = "/tmp/irt-answers-XXXXXX";
  int input = mkstemp(input_name);
  if (answers != nullptr) {
    std::string text = answers;
    if (write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  }
  close(input);
  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    int in = open(answers != nullptr ? input_name : "/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Transcript t;
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) t.output.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  unlink(input_name);
  return t;
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    auto end = output.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < output.size()) lines.push_back(output.substr(start));
      return lines;
    }
    lines.push_back(output.substr(start, end - start));
    start = end + 2;
  }
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace irt::testing
