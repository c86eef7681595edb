// Responses simulated from known item parameters under the normal ogive,
// for the recovery test and the benchmark: slopes uniform on [.6, 1.8],
// thresholds uniform on [-1.5, 1.5], abilities standard normal, and an
// answer right when A(I) x THETA(J) - G(I) plus a standard normal error is
// above 0, so that P(right) = PHI(A(I) x THETA(J) - G(I)). The normal draws
// are sums of twelve uniform numbers less 6, and everything is integer or
// basic double arithmetic, so that a seed gives the same file everywhere.
//
// The uniform numbers come from splitmix64, whose n-th state is the seed
// plus n times a fixed step (modulo 2^64): the slopes take states 1 to
// ITEMS, the thresholds ITEMS + 1 to 2 x ITEMS, and the examinees the states
// after them in turn. Any one of them can be formed again from its place, so
// the writer holds no item parameters and no line: its memory does not grow
// with the size of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace irt::testing {

namespace simulation {

inline constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15u;

// The uniform number in [0, 1), to 53 bits, of the generator state `state`.
inline double Uniform(std::uint64_t state) {
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
}

// The true slope and threshold of item i (from 0) of a test of `items`.
inline double Slope(std::uint64_t seed, std::int64_t i) {
  return .6 + 1.2 * Uniform(seed + static_cast<std::uint64_t>(i + 1) * kStep);
}
inline double Threshold(std::uint64_t seed, std::int64_t items, std::int64_t i) {
  return -1.5 + 3 * Uniform(seed + static_cast<std::uint64_t>(items + i + 1) * kStep);
}

}  // namespace simulation

// Hands every byte of the response file, in order, to `put` (a callable
// taking a char and returning false to stop): one line per examinee, the
// answers separated by blanks, each line ended by CR LF. Returns false when
// `put` stopped it.
template <class Put>
bool WriteSimulatedResponses(std::int64_t examinees, std::int64_t items, std::uint64_t seed,
                             Put&& put) {
  using simulation::kStep;
  using simulation::Uniform;
  std::uint64_t state = seed + static_cast<std::uint64_t>(2 * items) * kStep;
  auto normal = [&state] {
    double sum = 0;
    for (int k = 0; k < 12; ++k) sum += Uniform(state += kStep);
    return sum - 6;
  };
  for (std::int64_t j = 0; j < examinees; ++j) {
    double theta = normal();
    for (std::int64_t i = 0; i < items; ++i) {
      if (i > 0 && !put(' ')) return false;
      double a = simulation::Slope(seed, i), g = simulation::Threshold(seed, items, i);
      if (!put(a * theta - g + normal() > 0 ? '1' : '0')) return false;
    }
    if (!put('\r') || !put('\n')) return false;
  }
  return true;
}

struct SimulatedTest {
  std::vector<double> a, g;  // the true slopes and thresholds
  std::string responses;     // one line per examinee, answers separated by blanks
};

// The whole file in memory, with the true parameters, for the recovery test.
inline SimulatedTest SimulateResponses(int examinees, int items, std::uint64_t seed) {
  SimulatedTest t;
  for (int i = 0; i < items; ++i) t.a.push_back(simulation::Slope(seed, i));
  for (int i = 0; i < items; ++i) t.g.push_back(simulation::Threshold(seed, items, i));
  WriteSimulatedResponses(examinees, items, seed, [&t](char c) {
    t.responses += c;
    return true;
  });
  return t;
}

}  // namespace irt::testing
