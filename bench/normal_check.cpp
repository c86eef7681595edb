// Checks chaincal's fast forms against the forms evaluated step by step in
// extended precision, on every input they can be given: NormalCdf and
// NormalQuantile on every finite single-precision value, ShuffleSlot on
// every value from 0 to 2^31 - 1. Prints the inputs that differ (none is
// expected) and exits with status 1 if there is one.
//
//   normal_check [threads]     (default 8; the cdf takes most of the time)
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sampler/deviates.h"

using namespace irt;

namespace {

std::mutex g_print;

// Runs `differs` on every value of [0, count) split among the threads and
// returns how many differ; prints the first few.
std::uint64_t Sweep(const char* name, std::uint64_t count, int threads,
                    const std::function<bool(std::uint64_t)>& differs) {
  auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> bad{0};
  std::atomic<std::uint64_t> next{0};
  const std::uint64_t chunk = 1 << 20;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        std::uint64_t from = next.fetch_add(chunk);
        if (from >= count) return;
        std::uint64_t to = std::min(count, from + chunk);
        for (std::uint64_t v = from; v < to; ++v) {
          if (differs(v) && bad.fetch_add(1) < 10) {
            std::lock_guard<std::mutex> lock(g_print);
            std::printf("%s differs at input %llu\n", name, static_cast<unsigned long long>(v));
          }
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-14s %llu inputs, %llu differ, %.0f s\n", name,
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(bad.load()),
              seconds);
  std::fflush(stdout);
  return bad.load();
}

// The single-precision value of a bit pattern; false for an infinity or NaN,
// which no stored value can hold.
bool Finite(std::uint64_t bits, float& v) {
  auto b = static_cast<std::uint32_t>(bits);
  std::memcpy(&v, &b, 4);
  return std::isfinite(v);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = argc > 1 ? std::atoi(argv[1]) : 8;
  if (threads < 1) threads = 1;
  std::uint64_t bad = 0;
  bad += Sweep("ShuffleSlot", std::uint64_t{1} << 31, threads, [](std::uint64_t v) {
    auto lastval = static_cast<std::int32_t>(v);
    return ShuffleSlot(lastval) != ShuffleSlotInExtended(lastval);
  });
  bad += Sweep("NormalQuantile", std::uint64_t{1} << 32, threads, [](std::uint64_t bits) {
    float v;
    if (!Finite(bits, v)) return false;
    Single p = v, fast, extended;
    NormalQuantile(p, fast);
    NormalQuantileInExtended(p, extended);
    return std::memcmp(&fast, &extended, sizeof fast) != 0;
  });
  bad += Sweep("NormalCdf", std::uint64_t{1} << 32, threads, [](std::uint64_t bits) {
    float v;
    if (!Finite(bits, v)) return false;
    Single x = v, fast, extended;
    NormalCdf(x, fast);
    NormalCdfInExtended(x, extended);
    return std::memcmp(&fast, &extended, sizeof fast) != 0;
  });
  std::printf(bad == 0 ? "every input agrees\n" : "some inputs differ\n");
  return bad == 0 ? 0 : 1;
}
