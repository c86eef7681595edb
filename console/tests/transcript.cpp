#include "console/tests/transcript.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace irt::testing {

namespace {

// Runs `command` (a program and its arguments) in `folder` ("": this one)
// with standard input from `answers` (nullptr: /dev/null). With `errors` set,
// standard error is read into the transcript too; with a positive `seconds`,
// the program is killed once that time has passed.
Transcript Execute(const std::string& folder, const std::vector<std::string>& command,
                   const std::string* answers, bool errors, double seconds) {
  char input_name[] = "/tmp/irt-answers-XXXXXX";
  int input = mkstemp(input_name);
  if (answers != nullptr &&
      write(input, answers->data(), answers->size()) != static_cast<ssize_t>(answers->size())) {
    std::abort();
  }
  close(input);
  int out[2], err[2] = {-1, -1};
  if (pipe(out) != 0 || (errors && pipe(err) != 0)) std::abort();
  pid_t child = fork();
  if (child == 0) {
    int in = open(answers != nullptr ? input_name : "/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (errors) dup2(err[1], STDERR_FILENO);
    close_range(3, ~0u, 0);  // nothing of the test's own but the three streams
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  if (errors) close(err[1]);
  Transcript t;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Standard error is the second stream, or none (poll skips a negative fd).
  struct pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&t.output, &t.errors};
  int open_streams = errors ? 2 : 1;
  while (open_streams > 0) {
    int wait_ms = -1;
    if (seconds > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        t.timed_out = true;
        kill(child, SIGKILL);
        break;
      }
      wait_ms = static_cast<int>(left.count());
    }
    if (poll(streams, 2, wait_ms) < 0 && errno != EINTR) std::abort();
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, got);
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (auto& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  unlink(input_name);
  return t;
}

}  // namespace

Transcript Run(const std::string& program, const char* answers) {
  return RunIn("", program, answers);
}

Transcript RunIn(const std::string& folder, const std::string& program, const char* answers) {
  if (answers == nullptr) return Execute(folder, {program}, nullptr, false, 0);
  std::string text = answers;
  return Execute(folder, {program}, &text, false, 0);
}

Transcript RunWithin(const std::string& program, const std::string& answers, double seconds,
                     const std::string& folder) {
  return RunWithin(std::vector<std::string>{program}, answers, seconds, folder);
}

Transcript RunWithin(const std::vector<std::string>& command, const std::string& answers,
                     double seconds, const std::string& folder) {
  return Execute(folder, command, &answers, true, seconds);
}

WorkFolder::WorkFolder() {
  char name[] = "/tmp/irt-work-XXXXXX";
  if (mkdtemp(name) == nullptr) std::abort();
  path_ = name;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WorkFolder::Put(const std::string& name, const std::string& text) const {
  std::ofstream(Path(name), std::ios::binary) << text;
}

std::string WorkFolder::Contents(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WorkFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(Path(name));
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

std::vector<std::string> RunLines(const std::string& program, const std::string& answers) {
  auto t = Run(program, answers.c_str());
  EXPECT_EQ(t.status, 0) << answers;
  return Lines(t.output);
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::size_t Find(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) - lines.begin();
}

std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

double ValueAfter(const std::string& line, const std::string& label) {
  auto at = line.find(label);
  EXPECT_NE(at, std::string::npos) << "no " << label << " in " << line;
  return at == std::string::npos ? NAN : std::stod(line.substr(at + label.size()));
}

std::vector<double> Fields(const std::string& row, std::size_t width) {
  std::vector<double> values;
  for (std::size_t at = 0; at + width <= row.size(); at += width) {
    values.push_back(std::strtod(row.substr(at, width).c_str(), nullptr));
  }
  return values;
}

bool IsStopLine(const std::string& line, const std::string& program) {
  std::string name = program;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() < 8) name.resize(8, ' ');
  return std::regex_match(line,
                          std::regex("STOP in module " + name + " at address [0-9A-F]{4}:[0-9A-F]{4}"));
}

void ExpectStopReport(const std::vector<std::string>& lines, const std::string& program) {
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_TRUE(IsStopLine(lines.back(), program)) << lines.back();
}

}  // namespace irt::testing
