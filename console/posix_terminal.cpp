// The console on a POSIX terminal, or on whatever standard input and output
// are redirected to. The terminal's mode is changed only while one key is
// awaited, and restored on every way out of that wait.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "console/terminal.h"

namespace irt {
namespace {

volatile sig_atomic_t g_break = 0;
void OnBreak(int) { g_break = 1; }

struct termios g_saved_mode;
volatile sig_atomic_t g_mode_changed = 0;
void RestoreAndDie(int signal) {
  if (g_mode_changed) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

class StandardTerminal : public Terminal {
 public:
  StandardTerminal() {
    in_tty_ = isatty(STDIN_FILENO);
    out_tty_ = isatty(STDOUT_FILENO);
    struct stat in{}, out{};
    same_ = in_tty_ && out_tty_ && fstat(STDIN_FILENO, &in) == 0 &&
            fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
  }

  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  void Flush() override { std::fflush(stdout); }

  Read ReadLine(std::string& line) override {
    Flush();
    line.clear();
    // The break key ends a question: catch it while the line is read, and
    // leave it its default effect at every other moment.
    struct sigaction on_break{}, before{};
    on_break.sa_handler = OnBreak;
    sigemptyset(&on_break.sa_mask);
    on_break.sa_flags = 0;  // no restart: the read returns at the break
    g_break = 0;
    sigaction(SIGINT, &on_break, &before);
    Read result = Read::Line;
    bool any = false;
    for (;;) {
      char c;
      ssize_t got = ::read(STDIN_FILENO, &c, 1);
      if (g_break) {
        result = Read::Break;
        break;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        result = any ? Read::Line : Read::EndOfInput;
        break;
      }
      any = true;
      if (c == '\n') break;
      line.push_back(c);
    }
    sigaction(SIGINT, &before, nullptr);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return result;
  }

  bool EchoesInput() const override { return same_; }
  bool Interactive() const override { return in_tty_ && out_tty_; }
  bool OutputIsTerminal() const override { return out_tty_; }

  void ClearScreen() override { Write("\x1b[H\x1b[2J"); }

  void DiscardTypeAhead() override {
    if (in_tty_) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void WaitForKey() override {
    Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (!in_tty_ || tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) return;
    struct termios raw = g_saved_mode;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);  // the break key is a key here too
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    struct sigaction restore{}, old_term{}, old_hup{}, old_quit{};
    restore.sa_handler = RestoreAndDie;
    sigemptyset(&restore.sa_mask);
    sigaction(SIGTERM, &restore, &old_term);
    sigaction(SIGHUP, &restore, &old_hup);
    sigaction(SIGQUIT, &restore, &old_quit);
    g_mode_changed = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char c;
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_mode_changed = 0;
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
  }

 private:
  bool in_tty_ = false;
  bool out_tty_ = false;
  bool same_ = false;
};

}  // namespace

std::unique_ptr<Terminal> MakeStandardTerminal() { return std::make_unique<StandardTerminal>(); }

}  // namespace irt
