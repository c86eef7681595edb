/*
 * Advances a congruential state, shuffles its output through a table and turns pairs of uniform
 * deviates into normal ones; it also evaluates the normal distribution function and its inverse
 * term by term. StartTable must fill the table before a slot can be drawn from it. The extended
 * forms settle the inputs that the fast inline forms cannot round with certainty.
 */
#include "sampler/deviates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace irt {

std::int32_t SchrageStep(std::int32_t s) {
  // No quotient lies near a half (127773 is odd), and the remainder
  // S - K x 127773 stays within -63886 to 63886, so no product leaves 32 bits.
  auto k = static_cast<std::int32_t>(std::rint(static_cast<long double>(s) / 127773));
  // For S = 100000, K is 1 and the remainder -27773, giving -466783647; adding 2^31 - 1 yields
  // 1680700000, which is 16807 x 100000.
  s = 16807 * (s - k * 127773) - 2836 * k;
  if (s < 0) s = s + 2147483647;
  return s;
}

int ShuffleSlotInExtended(std::int32_t lastval) {
  Single slot = Ext(static_cast<long double>(lastval)) / 67108865 + 1;
  if (slot < 1) slot = 1;
  // LASTVAL = 2147483646 gives 33 once stored in single precision, so the upper bound is needed.
  if (slot > 32) slot = 32;
  return Index(slot);
}

namespace detail {

std::array<std::int64_t, 34> SlotStarts() {
  std::array<std::int64_t, 34> first{};
  first[1] = std::numeric_limits<std::int32_t>::min();
  for (int k = 2; k <= 32; ++k) {
    std::int64_t low = 0, high = std::numeric_limits<std::int32_t>::max();
    while (low < high) {
      std::int64_t mid = (low + high) / 2;
      if (ShuffleSlotInExtended(static_cast<std::int32_t>(mid)) >= k) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    first[k] = low;
  }
  // Lies above every 32-bit value, so no LASTVAL reaches a slot 33.
  first[33] = std::int64_t{1} << 40;
  return first;
}

}  // namespace detail

void DeviateGenerators::StartTable(std::int32_t& state, Where where) {
  if (state == std::numeric_limits<std::int32_t>::min()) Fault("Overflow", where);
  state = -state > 1 ? -state : 1;
  // warm-up: the first eight values are discarded
  for (int j = kTable + 8; j >= 1; --j) {
    state = kStepByStep ? SchrageStep(state) : ParkMillerStep(state);
    if (j <= kTable) shuffle_[j] = state;
  }
  // A nonzero value here also tells UniformDeviate that the table has been started.
  lastval_ = shuffle_[1];
}

void DeviateGenerators::NormalDeviate(std::int32_t& state, Single& g, Where where) {
  if (spareflag_ == 0) {
    Single v1, v2, rsq;
    do {
      Single r1, r2;
      UniformDeviate(state, r1, where);
      v1 = 2 * r1 - 1;
      UniformDeviate(state, r2, where);
      v2 = 2 * r2 - 1;
      // Only points inside the unit circle are kept, and the origin is rejected because the
      // logarithm and the division below need RSQ above 0.
      rsq = Pow(v1, 2) + Pow(v2, 2);
    } while (!(rsq < 1 && rsq != 0));
    Single fac = Sqr(Log(rsq) * (-2) / rsq);
    spare_ = v1 * fac;
    g = v2 * fac;
    spareflag_ = 1;
  } else {
    g = spare_;
    spareflag_ = 0;
  }
}

void NormalCdfInExtended(const Single& x, Single& p) {
  const Single d1 = .0498673470f, d2 = .0211410061f, d3 = .0032776263f, d4 = .0000380036f,
               d5 = .0000488906f, d6 = .0000053830f;
  const Single bound = 4.87726f;
  if (x < -bound) {
    p = .00001f;
    return;
  }
  if (x > bound) {
    p = .99999f;
    return;
  }
  Ext y = Abs(x);
  Ext poly = 1 + d1 * y + d2 * Pow(y, 2) + d3 * Pow(y, 3) + d4 * Pow(y, 4) + d5 * Pow(y, 5) +
             d6 * Pow(y, 6);
  if (x >= 0) {
    p = 1 - .5f / Pow(poly, 16);
  } else {
    p = .5f / Pow(poly, 16);
  }
}

void NormalQuantileInExtended(const Single& p, Single& z) {
  const Single c0 = 2.515517f, c1 = .802853f, c2 = .010328f;
  const Single e1 = 1.432788f, e2 = .189269f, e3 = .001308f;
  if (p < .00001f) {
    z = -4.87762f;
    return;
  }
  if (p > .99999f) {
    z = 4.87762f;
    return;
  }
  Single q = p;
  if (p > .5f) q = 1 - p;
  // Q is at most .5, so the logarithm is at least LOG(4) and the root is real. Storing T as a
  // single rounds it, a step NormalQuantile has to reproduce.
  Single t = Sqr(Log(1 / Pow(q, 2)));
  Ext ratio = (c0 + c1 * t + c2 * Pow(t, 2)) / (1 + e1 * t + e2 * Pow(t, 2) + e3 * Pow(t, 3));
  if (p <= .5f) {
    z = ratio - t;
  } else {
    z = t - ratio;
  }
}

}  // namespace irt
