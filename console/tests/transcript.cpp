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
#include <thread>

namespace irt::testing {

namespace {

using Clock = std::chrono::steady_clock;

// How often a watched program's memory is read: one that grows by a
// gigabyte a second passes its limit by some ten megabytes at most.
constexpr auto kWatchEvery = std::chrono::milliseconds(10);

// The resident memory of process `pid` in bytes; 0 once it cannot be read.
std::size_t ResidentBytes(pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%d/statm", static_cast<int>(pid));
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  unsigned long long size = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Kills `child` and, when it leads a process group, everything in that group:
// a shell's pipeline ends with the shell. A group of the child's number can
// only be the child's own.
void Kill(pid_t child) {
  kill(-child, SIGKILL);
  kill(child, SIGKILL);
}

Clock::time_point After(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The time left until `deadline` in whole milliseconds, at most `most`.
int MillisecondsLeft(Clock::time_point deadline, std::chrono::milliseconds most) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), most).count());
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

std::string Shown(const std::vector<std::string>& command) {
  std::string shown;
  for (const std::string& word : command) shown += (shown.empty() ? "" : " ") + word;
  return shown;
}

// Runs `command` (a program and its arguments) in `folder` ("": this one)
// with standard input from `answers` (nullptr: /dev/null). With `errors` set,
// standard error is read into the transcript too. The program is killed once
// `seconds` have passed, a failure of the test when `late_fails`; and, with a
// memory limit, as soon as its resident memory passes that many megabytes,
// always a failure. It runs in a process group of its own, so that a kill
// ends whatever it started too.
Transcript Execute(const std::string& folder, const std::vector<std::string>& command,
                   const std::string* answers, bool errors, double seconds, bool late_fails,
                   std::size_t memory_limit_mb) {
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
    setpgid(0, 0);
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
  setpgid(child, child);  // in both, so that the group is there before either goes on
  close(out[1]);
  if (errors) close(err[1]);
  Transcript t;
  const Clock::time_point deadline = After(seconds);
  const std::size_t memory_limit = memory_limit_mb << 20;
  std::size_t resident = 0;
  // Whether the child may go on; one over its time or its memory is killed.
  // (Until it has started the program, its memory is the test's own, shared.)
  auto within_limits = [&] {
    if (memory_limit > 0 && (resident = ResidentBytes(child)) > memory_limit) {
      t.over_memory = true;
    } else if (Clock::now() >= deadline) {
      t.timed_out = true;
    } else {
      return true;
    }
    Kill(child);
    return false;
  };
  const auto longest_wait =
      memory_limit > 0 ? kWatchEvery : std::chrono::milliseconds(std::chrono::hours(1));
  // Standard error is the second stream, or none (poll skips a negative fd).
  struct pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&t.output, &t.errors};
  int open_streams = errors ? 2 : 1;
  bool killed = false;
  while (open_streams > 0) {
    if (!within_limits()) {
      killed = true;
      break;
    }
    if (poll(streams, 2, MillisecondsLeft(deadline, longest_wait)) < 0 && errno != EINTR) {
      std::abort();
    }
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
  // Its streams closed, the program may still be running: the wait has the
  // same limits.
  int status = 0;
  while (!killed) {
    pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) std::abort();
    if (!within_limits()) {
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (killed) {
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) std::abort();
    }
  }
  t.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + t.signal;
  unlink(input_name);
  if (t.over_memory) {
    ADD_FAILURE() << Shown(command) << " was killed on passing " << memory_limit_mb
                  << " MB of resident memory ("
                  << ((resident + (1 << 20) - 1) >> 20) << " MB)";
  }
  if (t.timed_out && late_fails) {
    ADD_FAILURE() << Shown(command) << " had not ended after " << Seconds(seconds)
                  << " and was killed";
  }
  return t;
}

}  // namespace

Transcript Run(const std::string& program, const char* answers) {
  return RunIn("", program, answers);
}

Transcript RunIn(const std::string& folder, const std::string& program, const char* answers) {
  if (answers == nullptr) return Execute(folder, {program}, nullptr, false, kRunSeconds, true, 0);
  std::string text = answers;
  return Execute(folder, {program}, &text, false, kRunSeconds, true, 0);
}

Transcript RunWithin(const std::string& program, const std::string& answers, double seconds,
                     const std::string& folder, std::size_t memory_limit_mb) {
  return RunWithin(std::vector<std::string>{program}, answers, seconds, folder, memory_limit_mb);
}

Transcript RunWithin(const std::vector<std::string>& command, const std::string& answers,
                     double seconds, const std::string& folder, std::size_t memory_limit_mb) {
  return Execute(folder, command, &answers, true, seconds, false, memory_limit_mb);
}

int WaitWithin(pid_t child, double seconds, const std::string& what) {
  const Clock::time_point deadline = After(seconds);
  int status = 0;
  for (;;) {
    pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0 && errno != EINTR) std::abort();
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Kill(child);
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) std::abort();
  }
  ADD_FAILURE() << what << " had not ended after " << Seconds(seconds) << " and was killed";
  return status;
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
