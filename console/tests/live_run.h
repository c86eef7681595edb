// A program of the suite run live by a test: its input, output and error on
// pipes of the test's, the input held open until the test closes it, so that
// the program can be caught waiting at a question and sent signals.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace irt::testing {

// How a program ended, as a test compares it: "exit N" or "signal N".
inline std::string BySignal(int signal) { return "signal " + std::to_string(signal); }
inline std::string Ending(int wait_status) {
  return WIFSIGNALED(wait_status) ? BySignal(WTERMSIG(wait_status))
                                  : "exit " + std::to_string(WEXITSTATUS(wait_status));
}

class LiveRun {
 public:
  using Clock = std::chrono::steady_clock;

  // `program` started in `folder` ("" for this one) with `answers` as its
  // first input. The signals in `ignored` are ignored from its start, as
  // under nohup or for a job started with &. With `output_to` given, the
  // program's output goes into that file (a device such as /dev/full)
  // instead of the pipe.
  LiveRun(const std::string& program, const std::string& folder, const std::string& answers,
          const std::vector<int>& ignored = {}, const std::string& output_to = "") {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      dup2(in[0], STDIN_FILENO);
      if (output_to.empty()) {
        dup2(out[1], STDOUT_FILENO);
      } else {
        int file = open(output_to.c_str(), O_WRONLY);
        if (file < 0) _exit(127);
        dup2(file, STDOUT_FILENO);
      }
      dup2(err[1], STDERR_FILENO);
      close_range(3, ~0u, 0);
      for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
      for (int signal : ignored) ::signal(signal, SIG_IGN);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    streams_[0] = out[0];
    streams_[1] = err[0];
    Give(answers);
  }
  ~LiveRun() {
    if (!ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {input_, streams_[0], streams_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // More input; false when the program no longer reads it (it has ended).
  bool Give(const std::string& text) {
    // a program that has ended must fail the test, not end it
    ::signal(SIGPIPE, SIG_IGN);
    return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Reads the output until `text` stands in it (true), or for `seconds`.
  bool WaitFor(const std::string& text, double seconds = 60) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (output.find(text) == std::string::npos) {
      if (Clock::now() >= deadline || !Read(50)) {
        if (Clock::now() >= deadline || streams_[0] < 0) return false;
      }
    }
    return true;
  }

  // Reads what comes for `seconds`; false as soon as the program has ended.
  bool RunsAfter(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!Ended()) {
      if (Clock::now() >= deadline) return true;
      Read(20);
    }
    return false;
  }

  void Signal(int signal) { kill(child_, signal); }

  // Waits until the program waits in the kernel at a place whose name holds
  // `place` ("poll" at a question, "pipe_write" on a full pipe): true, or
  // false once `seconds` have passed or it has ended.
  bool WaitsIn(const std::string& place, double seconds = 60) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    const std::string wchan = "/proc/" + std::to_string(child_) + "/wchan";
    while (!Ended() && Clock::now() < deadline) {
      std::string now;
      if (FILE* file = std::fopen(wchan.c_str(), "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof text, file) != nullptr) now = text;
        std::fclose(file);
      }
      if (now.find(place) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Whether the program ends within `seconds`, its output left unread.
  bool EndsWithin(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!Ended()) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Closes the input, reads everything up to the end and returns how the
  // program ended ("exit N" or "signal N"), "running" when it has not ended
  // within `seconds`.
  std::string End(double seconds = 120) {
    if (input_ >= 0) close(input_);
    input_ = -1;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (streams_[0] >= 0 || streams_[1] >= 0) {
      if (Clock::now() >= deadline) return "running";
      Read(100);
    }
    // the streams are closed; the end itself follows at once
    while (!Ended()) {
      if (Clock::now() >= deadline) return "running";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ending_;
  }

  std::string output, errors;

 private:
  bool Ended() {
    int status;
    if (ended_ || waitpid(child_, &status, WNOHANG) != child_) return ended_;
    ended_ = true;
    ending_ = Ending(status);
    return true;
  }

  // Takes what has come within `ms`; false when nothing did.
  bool Read(int ms) {
    struct pollfd wait[2] = {{streams_[0], POLLIN, 0}, {streams_[1], POLLIN, 0}};
    if (poll(wait, 2, ms) <= 0) return false;
    std::string* into[2] = {&output, &errors};
    bool got_any = false;
    for (int i = 0; i < 2; ++i) {
      if (streams_[i] < 0 || wait[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(streams_[i], buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, got);
        got_any = true;
      } else {
        close(streams_[i]);
        streams_[i] = -1;
      }
    }
    return got_any;
  }

  pid_t child_ = -1;
  int input_ = -1;
  int streams_[2] = {-1, -1};
  bool ended_ = false;
  std::string ending_;
};

}  // namespace irt::testing
