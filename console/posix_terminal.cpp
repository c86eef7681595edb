// The console on a POSIX terminal, or on whatever standard input and output
// are redirected to. The terminal's modes are changed only while a line or a
// key is read, and restored on every way out of the read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "console/signals.h"
#include "console/terminal.h"

namespace irt {
namespace {

// The signals caught while the terminal waits: the break key ends a
// question, and the others end the program, once the terminal's modes are
// back as they were.
constexpr std::initializer_list<int> kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT};
constexpr std::initializer_list<int> kWaitSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A change of the input terminal's local modes for as long as it lives.
class ModeChange {
 public:
  explicit ModeChange(tcflag_t cleared) {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    struct termios changed = saved_;
    changed.c_lflag &= ~cleared;
    if (cleared & ICANON) {  // one byte at a time, however long it takes
      changed.c_cc[VMIN] = 1;
      changed.c_cc[VTIME] = 0;
    }
    changed_ = true;
    tcsetattr(STDIN_FILENO, TCSANOW, &changed);
  }
  ~ModeChange() {
    if (changed_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  ModeChange(const ModeChange&) = delete;
  ModeChange& operator=(const ModeChange&) = delete;

 private:
  struct termios saved_{};
  bool changed_ = false;
};

class StandardTerminal : public Terminal {
 public:
  StandardTerminal() {
    in_tty_ = isatty(STDIN_FILENO);
    out_tty_ = isatty(STDOUT_FILENO);
    struct stat in{}, out{};
    bool out_known = fstat(STDOUT_FILENO, &out) == 0;
    same_ = in_tty_ && out_tty_ && fstat(STDIN_FILENO, &in) == 0 && out_known &&
            in.st_rdev == out.st_rdev;
    watched_ = out_tty_ || (out_known && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode)));
  }

  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  void Flush() override { std::fflush(stdout); }
  void ShowNow() override {
    if (watched_) Flush();
  }
  bool OutputLost() const override { return std::ferror(stdout) != 0; }
  void WriteError(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }

  Read ReadLine(std::string& line) override {
    line.clear();
    // The break key ends a question. It is caught from before the question
    // shows, so that a key pressed as soon as it shows is a break too; and
    // held back except while the read waits, so that one that comes between
    // two reads cannot go unseen while the next one waits. The signals that
    // end the program are caught only once the question shows, so that a
    // write of it that waits (output suspended on the terminal) still ends
    // at them at once; from then on they end it with the terminal's modes
    // restored.
    Read result = Read::Line;
    bool cut = false;
    {
      HeldBackSignals held({SIGINT});
      ClearCaughtSignal();
      CaughtSignals caught_break({SIGINT});
      Flush();
      held.Also(kEndingSignals);
      CaughtSignals caught_ending(kEndingSignals);
      {
        // The terminal does not echo the break key as ^C: the program
        // reports it.
        std::optional<ModeChange> no_control_echo;
        if (in_tty_) no_control_echo.emplace(ECHOCTL);
        bool any = false;
        for (;;) {
          // Waits for input with the signals let through, both in one step.
          struct pollfd input = {STDIN_FILENO, POLLIN, 0};
          int ready = ppoll(&input, 1, nullptr, held.waiting());
          if (CaughtSignal() != 0) {
            result = Read::Break;
            break;
          }
          if (ready < 0 && errno == EINTR) continue;
          char c;
          ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, &c, 1);
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) {
            result = any ? Read::Line : Read::EndOfInput;
            break;
          }
          any = true;
          if (c == '\n') break;
          // The rest of an overlong line is read and dropped.
          if (line.size() < kLongestAnswer) {
            line.push_back(c);
          } else {
            cut = true;
          }
        }
      }
      // A signal held back after the line ended is taken here: the break key
      // is dropped, any other ends the program all the same.
      EndCatching(held, kWaitSignals, {&caught_ending, &caught_break});
      if (result == Read::Break) {
        ending_ = CaughtSignal();
        if (ending_ != SIGINT) result = Read::Signal;
      } else {
        for (int signal : kEndingSignals) {
          if (!SignalCaught(signal)) continue;
          ending_ = signal;
          result = Read::Signal;
          break;
        }
      }
    }
    // The CR of a CR LF line end; in a line that was cut, it is not one.
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return result;
  }

  bool EchoesInput() const override { return same_; }
  bool Interactive() const override { return in_tty_ && out_tty_; }
  bool OutputIsTerminal() const override { return out_tty_; }

  int EndingSignal() const override { return ending_; }
  void EndBySignal(int signal) override { RaiseWithDefaultAction(signal); }

  void ClearScreen() override { Write("\x1b[H\x1b[2J"); }

  void DiscardTypeAhead() override {
    if (in_tty_) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  int WaitForKey() override {
    Flush();
    HeldBackSignals held(kWaitSignals);
    ClearCaughtSignal();
    CaughtSignals caught(kWaitSignals);
    // The pause, which a signal ends too.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || CaughtSignal() != 0) break;
      struct timespec pause = {0, static_cast<long>(left.count())};
      ppoll(nullptr, 0, &pause, held.waiting());
    }
    if (in_tty_ && CaughtSignal() == 0) {
      // The break key is a key here too.
      ModeChange raw(ICANON | ECHO | ISIG);
      tcflush(STDIN_FILENO, TCIFLUSH);
      for (;;) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&input, 1, nullptr, held.waiting());
        if (CaughtSignal() != 0) break;
        if (ready < 0 && errno == EINTR) continue;
        char c;
        if (ready > 0 && ::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) continue;
        break;
      }
    }
    EndCatching(held, kWaitSignals, {&caught});
    return CaughtSignal();
  }

 private:
  bool in_tty_ = false;
  bool out_tty_ = false;
  bool same_ = false;
  bool watched_ = false;  // output to a terminal, a pipe or a socket
  int ending_ = 0;        // the signal that ended the last read
};

}  // namespace

bool HoldStandardDescriptors(const char* null_device) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so the null device takes this one. It
    // is opened the other way round, so that a read of a closed input or a
    // write to a closed output fails as it would have.
    int held = ::open(null_device, fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held < 0) return false;
    if (held != fd) {  // some other thread's doing: nothing can be trusted
      ::close(held);
      return false;
    }
  }
  return true;
}

std::unique_ptr<Terminal> MakeStandardTerminal() { return std::make_unique<StandardTerminal>(); }

}  // namespace irt
