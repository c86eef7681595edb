// The programs on a real terminal: a pseudo-terminal that the test opens,
// with the program as the leader of its session. The terminal echoes what is
// typed (the program must not echo it a second time), the reports wait for a
// key, the break key at a question writes "*Break*", and on every way out the
// terminal's modes are as they were before the program started.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/tests/transcript.h"
#include "sampler/tests/recordings.h"
#include "sampler/simulated_responses.h"

namespace {

using Clock = std::chrono::steady_clock;

// Which side of the program is not the terminal.
enum class Redirected { None, Input, Output };

// A program started on a fresh pseudo-terminal of 80 columns, with its input
// from a file of `answers` or its output into a pipe when one side is
// redirected.
class TerminalRun {
 public:
  // The signals in `ignored` are ignored from the program's start.
  explicit TerminalRun(const char* program, Redirected redirected = Redirected::None,
                       const std::string& answers = "", const std::string& folder = "",
                       const std::vector<int>& ignored = {}) {
    char input_name[] = "/tmp/irt-terminal-answers-XXXXXX";
    if (redirected == Redirected::Input) {
      int input = mkstemp(input_name);
      if (input < 0 || write(input, answers.data(), answers.size()) !=
                           static_cast<ssize_t>(answers.size())) {
        std::abort();
      }
      close(input);
    }
    int piped[2] = {-1, -1};
    if (redirected == Redirected::Output && pipe(piped) != 0) std::abort();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal can be opened");
    }
    const std::string name = ptsname(master_);
    // Held open here too, so that the modes can still be read after the end.
    terminal_ = open(name.c_str(), O_RDWR | O_NOCTTY);
    struct winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(terminal_, TIOCSWINSZ, &size);
    tcgetattr(terminal_, &before_);
    int errors[2];
    if (terminal_ < 0 || pipe(errors) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      setsid();
      int tty = open(name.c_str(), O_RDWR);  // the controlling terminal
      ioctl(tty, TIOCSCTTY, 0);
      dup2(redirected == Redirected::Input ? open(input_name, O_RDONLY) : tty, STDIN_FILENO);
      dup2(redirected == Redirected::Output ? piped[1] : tty, STDOUT_FILENO);
      dup2(errors[1], STDERR_FILENO);
      for (int fd : {tty, errors[0], errors[1], master_, terminal_, piped[0], piped[1]}) {
        if (fd >= 0) close(fd);
      }
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      for (int signal : ignored) ::signal(signal, SIG_IGN);
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (redirected == Redirected::Input) input_name_ = input_name;
    close(errors[1]);
    errors_ = errors[0];
    if (piped[1] >= 0) close(piped[1]);
    piped_ = piped[0];
  }
  ~TerminalRun() {
    if (ending_.empty()) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {master_, terminal_, errors_, piped_}) {
      if (fd >= 0) close(fd);
    }
    if (!input_name_.empty()) unlink(input_name_.c_str());
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  void Type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  }

  static bool SameModes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
  }

  // Reads the screen until `text` stands on it (true), or for `seconds`.
  bool WaitFor(const std::string& text, double seconds = 10) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Screen().find(text) == std::string::npos) {
      if (Clock::now() >= deadline) return false;
      Read(50);
    }
    return true;
  }

  // Waits until the program reads single keys: the terminal has left its
  // line mode.
  bool WaitForKeyMode(double seconds = 10) {
    return WaitUntil([&] { return (Modes().c_lflag & ICANON) == 0; }, seconds);
  }
  // Waits until the program has set modes of its own.
  bool WaitForOwnModes(double seconds = 10) {
    return WaitUntil([&] { return !SameModes(before_, Modes()); }, seconds);
  }

  // Whether the program still runs after `seconds`.
  bool RunsAfter(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      if (Ended()) return false;
      Read(20);
    }
    return !Ended();
  }

  // Presses a key ("@", which no program writes) each half second until the
  // program ends; how it ended ("exit N" or "signal N"), or "running" when it
  // has not ended within `seconds`.
  std::string PressKeyUntilEnd(double seconds = 10) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!Ended()) {
      if (Clock::now() >= deadline) return "running";
      Type("@");
      RunsAfter(0.5);
    }
    return ending_;
  }

  // How the program ended by itself, "running" after `seconds`.
  std::string Ending(double seconds = 10) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!Ended()) {
      if (Clock::now() >= deadline) return "running";
      Read(20);
    }
    return ending_;
  }

  // The bytes that the program wrote, its line ends as "\n" (a terminal
  // adds a carriage return of its own to each line feed).
  std::string Screen() const {
    std::string screen;
    for (char c : output_) {
      if (c != '\r') screen.push_back(c);
    }
    return screen;
  }
  const std::string& output() const { return output_; }
  const std::string& echo() const { return echo_; }
  const std::string& errors() const { return error_text_; }
  struct termios before() const { return before_; }
  struct termios Modes() const {
    struct termios now{};
    tcgetattr(terminal_, &now);
    return now;
  }
  pid_t pid() const { return child_; }

 private:
  template <class Condition>
  bool WaitUntil(Condition condition, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (Clock::now() >= deadline) return false;
      Read(20);
    }
    return true;
  }

  bool Ended() {
    if (!ending_.empty()) return true;
    int status;
    if (waitpid(child_, &status, WNOHANG) != child_) return false;
    ending_ = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                  : "exit " + std::to_string(WEXITSTATUS(status));
    while (Read(50)) {
    }
    return true;
  }

  // Takes what has been written, waiting at most `ms`; false when nothing came.
  // The program's output is what the terminal shows, or what the pipe takes
  // (the terminal then shows only its own echo).
  bool Read(int ms) {
    struct Stream {
      int& fd;
      std::string& into;
    };
    Stream streams[] = {{master_, piped_ >= 0 ? echo_ : output_},
                        {errors_, error_text_},
                        {piped_, output_}};
    struct pollfd wait[3];
    for (int i = 0; i < 3; ++i) wait[i] = {streams[i].fd, POLLIN, 0};
    if (poll(wait, 3, ms) <= 0) return false;
    bool got_any = false;
    for (int i = 0; i < 3; ++i) {
      if (streams[i].fd < 0 || wait[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        streams[i].into.append(buffer, got);
        got_any = true;
      } else if (&streams[i].fd != &master_) {  // closed by the program: poll skips it now
        close(streams[i].fd);
        streams[i].fd = -1;
      }
    }
    return got_any;
  }

  int master_ = -1, terminal_ = -1, errors_ = -1, piped_ = -1;
  std::string input_name_;
  pid_t child_ = -1;
  std::string ending_;  // "exit N" or "signal N" once it has ended
  std::string output_, echo_, error_text_;
  struct termios before_{};
};

// Field by field, so that a failure names the one that differs.
void ExpectSameModes(const struct termios& before, const struct termios& after) {
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(before.c_cc[i], after.c_cc[i]) << "control character " << i;
}

// Each question is answered once it stands on the screen.
void Answer(TerminalRun& run, const std::vector<std::pair<std::string, std::string>>& dialogue) {
  for (const auto& [question, keys] : dialogue) {
    ASSERT_TRUE(run.WaitFor(question)) << "no question " << question << " in\n" << run.Screen();
    run.Type(keys);
  }
}

const std::vector<std::pair<std::string, std::string>> kAbilmaxToTheEnd = {
    {"TRACE ALL? Y/N ? ", "N\r"},
    {"TRACE MLE? Y/N ? ", "N\r"},
    {"ENTER NUMBER OF ITERATIONS TO DO ? ", "20\r"},
    {"ENTER NUMBER OF PARAMETERS IN ICC MODEL ? ", "2\r"},
};

// The answers appear once, by the terminal's echo, and a refused answer is
// followed by an empty line and "Redo from start" before it is asked again.
TEST(Terminal, TheTerminalEchoesTheAnswers) {
  TerminalRun run(PROGRAM_ABILMAX);
  Answer(run, {{"TRACE ALL? Y/N ? ", "N\r"},
               {"TRACE MLE? Y/N ? ", "N\r"},
               {"ENTER NUMBER OF ITERATIONS TO DO ? ", "abc\r"},
               {"Redo from start\nENTER NUMBER OF ITERATIONS TO DO ? ", "20\r"},
               {"ENTER NUMBER OF PARAMETERS IN ICC MODEL ? ", "2\r"}});
  ASSERT_TRUE(run.WaitFor("Hit any key to return to system"));
  std::string screen = run.Screen();
  EXPECT_NE(screen.find("TRACE ALL? Y/N ? N\nTRACE MLE? Y/N ? N\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ENTER NUMBER OF ITERATIONS TO DO ? abc\n\nRedo from start\n"
                        "ENTER NUMBER OF ITERATIONS TO DO ? 20\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(run.PressKeyUntilEnd(), "exit 0");
}

// With one side redirected nobody sits at the terminal: the program echoes
// the answers itself, and the stop report ends the run at once, with no key
// wait; into a pipe, its lines end in CR LF.
TEST(Terminal, ARedirectedSideHasNoKeyWait) {
  for (Redirected side : {Redirected::Input, Redirected::Output}) {
    SCOPED_TRACE(side == Redirected::Input ? "input from a file" : "output into a pipe");
    TerminalRun run(PROGRAM_ABILMAX, side, "N\nN\n20\n2\n");
    if (side == Redirected::Output) Answer(run, kAbilmaxToTheEnd);  // typed at the terminal
    EXPECT_EQ(run.Ending(), "exit 0") << run.Screen();
    std::string screen = run.Screen();
    EXPECT_NE(screen.find("TRACE ALL? Y/N ? N\nTRACE MLE? Y/N ? N\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
    auto stop = screen.rfind("\nSTOP in module ABILMAX  at address ");
    ASSERT_NE(stop, std::string::npos) << screen;
    EXPECT_EQ(screen.find('\n', stop + 1), screen.size() - 1) << screen;
    if (side == Redirected::Output) {
      EXPECT_NE(run.output().find("TRACE ALL? Y/N ? N\r\n"), std::string::npos);
      EXPECT_EQ(run.output().find("\r\r"), std::string::npos);
    }
    EXPECT_EQ(run.errors(), "");
  }
}

// After the stop report the program waits for a key; keys typed before the
// wait are discarded, and the key itself is not shown.
TEST(Terminal, TheStopReportWaitsForAKey) {
  TerminalRun run(PROGRAM_ABILMAX);
  auto dialogue = kAbilmaxToTheEnd;
  dialogue.back().second += "xyz\r";  // typed ahead of the wait
  Answer(run, dialogue);
  ASSERT_TRUE(run.WaitFor("Hit any key to return to system")) << run.Screen();
  ASSERT_TRUE(run.WaitForKeyMode());
  EXPECT_TRUE(run.RunsAfter(0.5));
  EXPECT_EQ(run.PressKeyUntilEnd(), "exit 0");
  std::string screen = run.Screen();
  auto stop = screen.rfind("\n\n\nSTOP in module ABILMAX  at address ");
  ASSERT_NE(stop, std::string::npos) << screen;
  std::string tail = screen.substr(stop + 3);
  EXPECT_EQ(tail.substr(tail.find('\n')), "\n\nHit any key to return to system\n") << screen;
  EXPECT_EQ(screen.find('@'), std::string::npos) << "the key is shown";
  EXPECT_EQ(run.errors(), "");
}

// The break key at a question, also in the middle of an answer: "*Break*"
// where the cursor stands, the key wait, exit status 130, and no "^C" (the
// terminal still echoes the break key as its control character, which shows
// nothing).
TEST(Terminal, TheBreakKeyEndsAQuestion) {
  const char* const typed[] = {"", "12"};
  for (const std::string keys : typed) {
    TerminalRun run(PROGRAM_ABILMAX);
    const std::string question = "ENTER NUMBER OF ITERATIONS TO DO ? ";
    Answer(run, {{"TRACE ALL? Y/N ? ", "N\r"}, {"TRACE MLE? Y/N ? ", "N\r"}, {question, keys}});
    ASSERT_TRUE(run.WaitFor(question + keys));
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("*Break*")) << run.Screen();
    ASSERT_TRUE(run.WaitForKeyMode()) << run.Screen();
    EXPECT_EQ(run.PressKeyUntilEnd(), "signal 2");
    std::string screen = run.Screen();
    std::erase(screen, '\x03');
    EXPECT_EQ(screen.substr(screen.find(question)),
              question + keys + "*Break*\nHit any key to return to system\n");
    EXPECT_EQ(screen.find("^C"), std::string::npos);
    EXPECT_EQ(run.errors(), "");
  }
}

// The break key pressed the moment the question shows, again and again: it
// is a break every time, never the default end of the process and never a
// key that the waiting read misses.
TEST(Terminal, TheBreakKeyAsSoonAsTheQuestionShows) {
  for (int i = 0; i < 25; ++i) {
    TerminalRun run(PROGRAM_ABILMAX);
    ASSERT_TRUE(run.WaitFor("TRACE ALL? Y/N ? "));
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("*Break*\nHit any key to return to system", 5)) << i << "\n" << run.Screen();
    ASSERT_TRUE(run.WaitForKeyMode());
    ASSERT_EQ(run.PressKeyUntilEnd(), "signal 2");
  }
}

// The break key while chaincal samples ends the run after a whole
// iteration, as at a question: "*Break*", the key wait, status 130. The
// terminal's modes are left alone meanwhile (its own "^C" may show), and
// every result file holds the same number of whole recordings.
TEST(Terminal, TheBreakKeyStopsTheSampling) {
  irt::testing::WorkFolder folder;
  folder.Put("IRPB.DAT", irt::testing::SimulateResponses(200, 10, 2027).responses);
  TerminalRun run(PROGRAM_CHAINCAL, Redirected::None, "", folder.path());
  Answer(run, {{"ENTER TITLE FOR RUN= ? ", "BREAK\r"},
               {"ENTER NUMBER OF EXAMINEES= ? ", "200\r"},
               {"ENTER NUMBER OF ITEMS= ? ", "10\r"},
               {"ENTER SEED FOR RN GENERATORS USE 6 DIGITS= ? ", "7\r"},
               {"ENTER ITERATION NUMBER TO START RECORDING= ? ", "1\r"},
               {"ENTER NUMBER OF ITERATES BETWEEN RECORDINGS= ? ", "100\r"},
               {"ENTER NUMBER OF RECORDED ITERATES= ? ", "100000\r"}});
  ASSERT_TRUE(run.WaitFor("ITERATION=  250 ")) << run.Screen();
  EXPECT_TRUE(TerminalRun::SameModes(run.before(), run.Modes()));
  run.Type("\x03");
  ASSERT_TRUE(run.WaitFor("*Break*")) << run.Screen().substr(run.Screen().size() - 200);
  ASSERT_TRUE(run.WaitForKeyMode());
  EXPECT_EQ(run.PressKeyUntilEnd(), "signal 2");
  EXPECT_TRUE(run.Screen().ends_with("*Break*\nHit any key to return to system\n"))
      << run.Screen().substr(run.Screen().size() - 200);
  ExpectSameModes(run.before(), run.Modes());
  EXPECT_EQ(run.errors(), "");
  EXPECT_GE(irt::testing::WholeRecordings(folder, 200, 10), 3u);
}

// A signal that the program was started with ignored stays ignored at a
// question and at the key wait, where the terminal's modes are changed:
// SIGHUP under nohup, and the break key sent from outside to a job started
// in the background.
TEST(Terminal, IgnoredSignalsStayIgnored) {
  TerminalRun run(PROGRAM_ABILMAX, Redirected::None, "", "", {SIGHUP, SIGINT});
  ASSERT_TRUE(run.WaitFor("TRACE ALL? Y/N ? "));
  ASSERT_TRUE(run.WaitForOwnModes());
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  EXPECT_TRUE(run.RunsAfter(0.5));
  Answer(run, kAbilmaxToTheEnd);
  ASSERT_TRUE(run.WaitFor("Hit any key to return to system")) << run.Screen();
  ASSERT_TRUE(run.WaitForKeyMode());
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  EXPECT_TRUE(run.RunsAfter(0.5));
  EXPECT_EQ(run.PressKeyUntilEnd(), "exit 0");
  EXPECT_EQ(run.Screen().find("*Break*"), std::string::npos);
  ExpectSameModes(run.before(), run.Modes());
}

// Every way out leaves the terminal's modes as they were: the normal end,
// the stop report, an error report (the end of input typed at a question),
// the break key, and an ending signal while a question or the key wait
// holds the terminal in a mode of its own.
TEST(Terminal, EveryWayOutRestoresTheModes) {
  enum class Then { Ends, KeyEnds, Terminated };
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::pair<std::string, std::string>> dialogue;
    std::string screen;  // what stands on the screen before the ending
    Then then;
    const char* ending;
  };
  const Case cases[] = {
      {"normal end", PROGRAM_ITEMCAL,
       {{"TRACE ALL? Y/N ? ", "N\r"}, {"TRACE MLE? Y/N ? ", "N\r"},
        {"ENTER NUMBER OF ITERATIONS TO DO ? ", "10\r"}},
       "", Then::Ends, "exit 0"},
      {"stop report", PROGRAM_ABILMAX, kAbilmaxToTheEnd, "Hit any key", Then::KeyEnds, "exit 0"},
      {"error report", PROGRAM_ABILMAX, {{"TRACE ALL? Y/N ? ", "\x04"}},
       "Input past end of file in module ABILMAX  at address ", Then::KeyEnds, "exit 1"},
      {"break key", PROGRAM_ABILMAX, {{"TRACE ALL? Y/N ? ", "\x03"}}, "*Break*", Then::KeyEnds,
       "signal 2"},
      {"ended at a question", PROGRAM_ABILMAX, {}, "TRACE ALL? Y/N ? ", Then::Terminated,
       "signal 15"},
      {"ended at the key wait", PROGRAM_ABILMAX, kAbilmaxToTheEnd, "Hit any key", Then::Terminated,
       "signal 15"},
  };
  for (const Case& c : cases) {
    TerminalRun run(c.program);
    Answer(run, c.dialogue);
    ASSERT_TRUE(run.WaitFor(c.screen)) << c.name << "\n" << run.Screen();
    std::string status;
    switch (c.then) {
      case Then::Ends:
        status = run.Ending();
        break;
      case Then::KeyEnds:
        ASSERT_TRUE(run.WaitForKeyMode()) << c.name;
        status = run.PressKeyUntilEnd();
        break;
      case Then::Terminated:
        // the program holds the terminal in modes of its own
        ASSERT_TRUE(run.WaitForOwnModes()) << c.name;
        if (c.screen == "Hit any key") {
          ASSERT_TRUE(run.WaitForKeyMode()) << c.name;
        }
        kill(run.pid(), SIGTERM);
        status = run.Ending();
        break;
    }
    EXPECT_EQ(status, c.ending) << c.name << "\n" << run.Screen();
    SCOPED_TRACE(c.name);
    ExpectSameModes(run.before(), run.Modes());
    EXPECT_EQ(run.errors(), "");
  }
}

}  // namespace
