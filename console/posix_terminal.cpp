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
#include <optional>
#include <thread>

#include "console/terminal.h"

namespace irt {
namespace {

volatile sig_atomic_t g_break = 0;
void OnBreak(int) { g_break = 1; }

// Ends the process by `signal`, with its default action.
void DieBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

struct termios g_saved_mode;
volatile sig_atomic_t g_mode_changed = 0;
void RestoreAndDie(int signal) {
  if (g_mode_changed) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  DieBy(signal);
}

// A change of the input terminal's local modes for as long as it lives. A
// signal that ends the program meanwhile restores the modes first.
class ModeChange {
 public:
  ModeChange(tcflag_t cleared, bool restore_on_break) {
    if (tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) return;
    struct sigaction restore{};
    restore.sa_handler = RestoreAndDie;
    sigemptyset(&restore.sa_mask);
    for (int i = 0; i < kSignals; ++i) {
      if (kSignal[i] == SIGINT && !restore_on_break) continue;
      sigaction(kSignal[i], &restore, &before_[i]);
      installed_[i] = true;
    }
    struct termios changed = g_saved_mode;
    changed.c_lflag &= ~cleared;
    if (cleared & ICANON) {  // one byte at a time, however long it takes
      changed.c_cc[VMIN] = 1;
      changed.c_cc[VTIME] = 0;
    }
    g_mode_changed = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &changed);
  }
  ~ModeChange() {
    if (!g_mode_changed) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_mode_changed = 0;
    for (int i = 0; i < kSignals; ++i) {
      if (installed_[i]) sigaction(kSignal[i], &before_[i], nullptr);
    }
  }
  ModeChange(const ModeChange&) = delete;
  ModeChange& operator=(const ModeChange&) = delete;

 private:
  static constexpr int kSignals = 4;
  static constexpr int kSignal[kSignals] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
  struct sigaction before_[kSignals] {};
  bool installed_[kSignals] = {};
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
    // The break key ends a question: catch it while the line is read, and
    // leave it its default effect at every other moment. It is caught from
    // before the question shows, so that a key pressed as soon as it shows
    // is a break too; and it is held back except while the read waits, so
    // that a break between two reads cannot go unseen while the next one
    // waits for a line.
    sigset_t held, before_mask;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &before_mask);
    sigset_t waiting = before_mask;
    sigdelset(&waiting, SIGINT);
    struct sigaction on_break{}, before{};
    on_break.sa_handler = OnBreak;
    sigemptyset(&on_break.sa_mask);
    g_break = 0;
    sigaction(SIGINT, &on_break, &before);
    // The terminal does not echo the break key as ^C: the program reports it.
    std::optional<ModeChange> no_control_echo;
    if (in_tty_) no_control_echo.emplace(ECHOCTL, false);
    Flush();
    Read result = Read::Line;
    bool any = false, cut = false;
    for (;;) {
      // Waits for input with the break key let through, both in one step.
      struct pollfd input = {STDIN_FILENO, POLLIN, 0};
      int ready = ppoll(&input, 1, nullptr, &waiting);
      if (g_break) {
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
    // A break that came after the line ended is caught here and dropped.
    sigprocmask(SIG_SETMASK, &before_mask, nullptr);
    sigaction(SIGINT, &before, nullptr);
    // The CR of a CR LF line end; in a line that was cut, it is not one.
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return result;
  }

  bool EchoesInput() const override { return same_; }
  bool Interactive() const override { return in_tty_ && out_tty_; }
  bool OutputIsTerminal() const override { return out_tty_; }

  void EndBySignal(int signal) override { DieBy(signal); }

  void ClearScreen() override { Write("\x1b[H\x1b[2J"); }

  void DiscardTypeAhead() override {
    if (in_tty_) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void WaitForKey() override {
    Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (!in_tty_) return;
    // The break key is a key here too.
    ModeChange raw(ICANON | ECHO | ISIG, true);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char c;
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
  }

 private:
  bool in_tty_ = false;
  bool out_tty_ = false;
  bool same_ = false;
  bool watched_ = false;  // output to a terminal, a pipe or a socket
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
    if (held != fd) {
      int moved = dup2(held, fd);
      ::close(held);
      if (moved != fd) return false;
    }
  }
  return true;
}

std::unique_ptr<Terminal> MakeStandardTerminal() { return std::make_unique<StandardTerminal>(); }

}  // namespace irt
