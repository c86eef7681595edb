// The console on the process's own standard descriptors: an answer line
// longer than the console keeps, and standard descriptors that the program
// was started with closed. Each case runs in a child process of its own, so
// that the test's descriptors stay as they are.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/terminal.h"
#include "console/tests/transcript.h"

namespace irt {
namespace {

// The exit status of `body` run in a child process, which is given a minute.
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = testing::WaitWithin(child, 60, "the child process");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Of a line longer than the console keeps, its first characters are the
// answer; the rest up to its end is read and dropped, and the next line is
// the next answer.
TEST(StandardTerminal, KeepsTheStartOfAnOverlongLine) {
  testing::WorkFolder folder;
  const std::size_t kept = Terminal::kLongestAnswer;
  std::string long_line = std::string(kept - 1, 'x') + "yz" + std::string(200000, 'w');
  // a CR that ends the part kept is the line's own, not its line end
  std::string cut_at_cr = std::string(kept - 1, 'c') + "\r" + "more";
  folder.Put("ANSWERS", long_line + "\r\nNEXT\r\n" + cut_at_cr + "\r\n" +
                            std::string(kept - 1, 'v') + "\r\n");
  std::string answers = folder.Path("ANSWERS");
  EXPECT_EQ(InChild([&] {
              int in = open(answers.c_str(), O_RDONLY);
              if (in < 0 || dup2(in, STDIN_FILENO) != STDIN_FILENO) return 10;
              auto terminal = MakeStandardTerminal();
              std::string line;
              if (terminal->ReadLine(line) != Terminal::Read::Line) return 11;
              if (line != std::string(kept - 1, 'x') + "y") return 12;
              if (terminal->ReadLine(line) != Terminal::Read::Line || line != "NEXT") return 13;
              if (terminal->ReadLine(line) != Terminal::Read::Line ||
                  line != std::string(kept - 1, 'c') + "\r") {
                return 16;
              }
              // a line that fits, with its CR, loses only the CR
              if (terminal->ReadLine(line) != Terminal::Read::Line ||
                  line != std::string(kept - 1, 'v')) {
                return 14;
              }
              return terminal->ReadLine(line) == Terminal::Read::EndOfInput ? 0 : 15;
            }),
            0);
}

// A closed standard descriptor is held by the null device, opened the other
// way round: a read of the input and a write to the outputs fail, and no
// file opened afterwards can take one of them.
TEST(StandardDescriptors, AClosedOneIsHeldByTheNullDevice) {
  for (int closed = STDIN_FILENO; closed <= STDERR_FILENO; ++closed) {
    SCOPED_TRACE("descriptor " + std::to_string(closed));
    EXPECT_EQ(InChild([closed] {
                close(closed);
                if (!HoldStandardDescriptors()) return 10;
                char c = 'x';
                if (closed == STDIN_FILENO && (read(0, &c, 1) != -1 || errno != EBADF)) return 11;
                if (closed != STDIN_FILENO && (write(closed, &c, 1) != -1 || errno != EBADF)) {
                  return 12;
                }
                int file = open("/dev/null", O_RDONLY);
                return file > STDERR_FILENO ? 0 : 13;
              }),
              0);
  }
}

TEST(StandardDescriptors, WithoutTheNullDeviceTheProgramCannotStart) {
  EXPECT_EQ(InChild([] {
              close(STDOUT_FILENO);
              return HoldStandardDescriptors("/no/such/null/device") ? 0 : 1;
            }),
            1);
  // with all three open there is nothing to hold
  EXPECT_EQ(InChild([] { return HoldStandardDescriptors("/no/such/null/device") ? 0 : 1; }), 0);
}

}  // namespace
}  // namespace irt
