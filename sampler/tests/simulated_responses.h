// Responses simulated from known item parameters under the normal ogive,
// for the recovery test and the benchmark: slopes uniform on [.6, 1.8],
// thresholds uniform on [-1.5, 1.5], abilities standard normal, and an
// answer right when A(I) x THETA(J) - G(I) plus a standard normal error is
// above 0, so that P(right) = PHI(A(I) x THETA(J) - G(I)). The normal draws
// are sums of twelve uniform numbers less 6, and everything is integer or
// basic double arithmetic, so that a seed gives the same file everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace irt::testing {

struct SimulatedTest {
  std::vector<double> a, g;  // the true slopes and thresholds
  std::string responses;     // one line per examinee, answers separated by blanks
};

inline SimulatedTest SimulateResponses(int examinees, int items, std::uint64_t seed) {
  auto uniform = [&seed] {  // splitmix64, to 53 bits in [0, 1)
    seed += 0x9E3779B97F4A7C15u;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
  };
  auto normal = [&] {
    double sum = 0;
    for (int k = 0; k < 12; ++k) sum += uniform();
    return sum - 6;
  };
  SimulatedTest t;
  for (int i = 0; i < items; ++i) t.a.push_back(.6 + 1.2 * uniform());
  for (int i = 0; i < items; ++i) t.g.push_back(-1.5 + 3 * uniform());
  for (int j = 0; j < examinees; ++j) {
    double theta = normal();
    for (int i = 0; i < items; ++i) {
      if (i > 0) t.responses += ' ';
      t.responses += t.a[i] * theta - t.g[i] + normal() > 0 ? '1' : '0';
    }
    t.responses += "\r\n";
  }
  return t;
}

}  // namespace irt::testing
