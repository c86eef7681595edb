// Writes a simulated response file for chaincal to standard output:
//   chaincal_responses EXAMINEES ITEMS SEED
// EXAMINEES is a whole number from 0, ITEMS one from 1, both at most
// 2147483647, and SEED one from 0 to 18446744073709551615, all written in
// digits alone. Anything else gives the usage line and status 2; an output
// that cannot be written, a report and status 1.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "sampler/simulated_responses.h"

namespace {

// The number written in `text`, digits alone, when it lies in [low, high].
bool WholeNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low &&
         value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t examinees = 0, items = 0, seed = 0;
  const std::uint64_t most = 2147483647;
  if (argc != 4 || !WholeNumber(argv[1], 0, most, examinees) ||
      !WholeNumber(argv[2], 1, most, items) || !WholeNumber(argv[3], 0, UINT64_MAX, seed)) {
    std::fprintf(stderr, "usage: chaincal_responses EXAMINEES ITEMS SEED\n");
    return 2;
  }
  // The bytes go out through the stream's buffer as they are made; the
  // first that cannot be written ends the run.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  bool written = irt::testing::WriteSimulatedResponses(
      static_cast<std::int64_t>(examinees), static_cast<std::int64_t>(items), seed,
      [](char c) { return putc_unlocked(c, stdout) != EOF; });
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "chaincal_responses: cannot write the responses: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
