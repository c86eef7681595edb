// The fuzz targets driven by seeded random inputs, in every build: bytes
// drawn around the syntax of numbers and texts, short ones by the thousand
// and a few long enough to cross a file's read buffer. A target traps on a
// failed rule; the seed of the input is then written to standard error.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "reliability/fuzz_targets.h"

namespace {

// The input being tried, for the report of a trap.
const char* g_target = "";
std::uint32_t g_seed = 0;

void OnTrap(int signal) {
  char text[96];
  int n = std::snprintf(text, sizeof text, "\nfuzz target %s failed on the input of seed %u\n",
                        g_target, static_cast<unsigned>(g_seed));
  if (n > 0 && write(STDERR_FILENO, text, static_cast<std::size_t>(n)) < 0) _exit(1);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Random bytes, mostly pieces of numbers and texts.
std::string Input(std::uint32_t seed, std::size_t shortest, std::size_t longest) {
  static const char* const pieces[] = {
      "0", "1", "7", "9", ".", "+", "-", "E", "e", "D", "d", "&H", "&h", "&O", "&o", "F", "a",
      "!", "#", "%", "&", "\"", ",", " ", "\t", "\r\n", "\n", "\r", "1E38", "1E39", "1E-45",
      "999999999", "3.4028235E38", "Y", "N", "abc", "\xff"};
  std::mt19937 random(seed);
  std::size_t length = shortest + random() % (longest - shortest + 1);
  std::string input;
  while (input.size() < length) {
    std::size_t piece = random() % (std::size(pieces) + 2);
    if (piece < std::size(pieces)) {
      input += pieces[piece];
    } else {
      input.push_back(piece == std::size(pieces) ? '\0' : static_cast<char>(random()));
    }
  }
  return input;
}

struct Target {
  const char* name;
  int (*run)(const std::uint8_t*, std::size_t);
  std::uint32_t inputs;
  std::size_t shortest, longest;  // bytes
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

const Target kTargets[] = {
    {"Answer", irt::fuzz::Answer, 200000, 0, 60},
    {"FileNumbers", irt::fuzz::FileNumbers, 10000, 0, 200},
    {"LongFileNumbers", irt::fuzz::FileNumbers, 12, 70000, 300000},  // past one read buffer
};

class FuzzLoop : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzLoop, EveryRuleHoldsOnSeededInputs) {
  const Target& target = GetParam();
  g_target = target.name;
  ::signal(SIGILL, OnTrap);
  for (std::uint32_t seed = 1; seed <= target.inputs; ++seed) {
    g_seed = seed;
    std::string input = Input(seed, target.shortest, target.longest);
    target.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  ::signal(SIGILL, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzLoop, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
