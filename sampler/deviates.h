// The random numbers and normal distribution functions of the Gibbs sampler.
//
// UniformDeviate is a multiplicative congruential generator (multiplier
// 16807, modulus 2^31 - 1, by Schrage's decomposition) whose output passes
// through a 32-slot shuffle table; NormalDeviate makes standard normal
// deviates two at a time by the polar method and hands out the second on the
// next call. NormalCdf and NormalQuantile are the rational approximations of
// the normal distribution function and of its inverse, held within fixed
// bounds in the tails.
//
// Every routine takes its input first and writes its result into the second
// argument. The caller owns the generator state and passes it on every call;
// the shuffle table, the last value taken from it and the spare normal
// deviate belong to the generators and live as long as they do.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "console/number.h"

namespace irt {

// Compiled with IRT_STEP_BY_STEP, the generators and the normal functions
// take their step-by-step forms below throughout (the congruential step by
// Schrage's decomposition, the shuffle slot and the deviate through the
// checked types, the normal functions in extended precision): chaincal so
// built is the reference that the fast forms are timed and checked against.
#ifdef IRT_STEP_BY_STEP
inline constexpr bool kStepByStep = true;
#else
inline constexpr bool kStepByStep = false;
#endif

// One step of the congruential sequence: 16807 x S modulo 2^31 - 1 for
// 1 <= S <= 2^31 - 2 (2^31 - 1 itself gives 0), as one 64-bit product.
inline std::int32_t ParkMillerStep(std::int32_t s) {
  return static_cast<std::int32_t>(std::int64_t{16807} * s % 2147483647);
}

// The same step by Schrage's decomposition in 32-bit integers: the quotient
// K = S / 127773 in floating point rounded to the nearest whole number, then
// S = 16807 x (S - K x 127773) - 2836 x K, plus 2^31 - 1 when negative. It
// gives the same state for every S from 1 to 2^31 - 1.
std::int32_t SchrageStep(std::int32_t s);

// The slot of the shuffle table chosen by the last value taken from it:
// LASTVAL / 67108865 + 1 stored in single precision, held within [1, 32],
// rounded to the nearest whole number, halves to the even neighbour. This
// form takes these steps through the checked types; ShuffleSlot gives the
// same slot from integers.
int ShuffleSlotInExtended(std::int32_t lastval);

namespace detail {
// Every step of the slot's computation keeps the order of its argument, so
// the slot grows with LASTVAL: element k is the least LASTVAL whose slot is
// k or more, found by bisection on the step-by-step form.
std::array<std::int64_t, 34> SlotStarts();
inline const std::array<std::int64_t, 34> kSlotStarts = SlotStarts();
}  // namespace detail

inline int ShuffleSlot(std::int32_t lastval) {
  // The nearest whole number of the exact quotient, then the true bounds.
  std::int64_t guess = (std::int64_t{lastval} + 33554432) / 67108865 + 1;
  int k = guess < 1 ? 1 : guess > 32 ? 32 : static_cast<int>(guess);
  while (k < 32 && lastval >= detail::kSlotStarts[k + 1]) ++k;
  while (k > 1 && lastval < detail::kSlotStarts[k]) --k;
  return k;
}

class DeviateGenerators {
 public:
  // R receives a deviate in (0, 1): at least 2^-31, at most 1 - 2^-23. A
  // state of 0 or less, and the first call, start the shuffle table again
  // from the state's magnitude (at least 1). "Overflow" when the magnitude
  // does not fit 32 bits.
  void UniformDeviate(std::int32_t& state, Single& r, Where where = Where::current()) {
    if (state <= 0 || lastval_ == 0) [[unlikely]] StartTable(state, where);
    state = kStepByStep ? SchrageStep(state) : ParkMillerStep(state);
    int k = kStepByStep ? ShuffleSlotInExtended(lastval_) : ShuffleSlot(lastval_);
    lastval_ = shuffle_[k];
    shuffle_[k] = state;
    // R = 2^-31 x LASTVAL, held at the cap 1 - 2^-23. The product is exact,
    // so its single is the nearest single of LASTVAL scaled by 2^-31; it
    // passes the cap exactly when LASTVAL > 2^31 - 2^8.
    const float scale = 4.656612873077393E-10f;  // 2^-31
    const Single cap = .99999988f;                // 1 - 2^-23
    if constexpr (kStepByStep) {
      Ext deviate = Single(scale) * Ext(static_cast<long double>(lastval_), where);
      r = deviate > cap ? cap : Single(deviate, where);
    } else {
      r = lastval_ > 2147483392 ? cap : Single(static_cast<float>(lastval_) * scale);
    }
  }

  // G receives a standard normal deviate. Every second call returns the
  // spare of the last pair without touching the state.
  void NormalDeviate(std::int32_t& state, Single& g, Where where = Where::current());

 private:
  static constexpr int kTable = 32;
  // The start of the table: the magnitude of the state (at least 1), forty
  // steps of which the last 32 fill the table.
  void StartTable(std::int32_t& state, Where where);

  std::array<std::int32_t, 33> shuffle_{};  // slots 1 to 32
  std::int32_t lastval_ = 0;
  Single spareflag_ = 0;
  Single spare_ = 0;
};

// P receives the standard normal distribution function at X, held at .00001
// below -4.87726 and at .99999 above 4.87726:
//   P = 1 - .5 / POLY^16 for X >= 0, .5 / POLY^16 for X < 0, where
//   POLY = 1 + d1 Y + d2 Y^2 + ... + d6 Y^6 and Y = |X|,
// evaluated term by term in extended precision, the powers by the power
// function, and P stored in single precision.
void NormalCdfInExtended(const Single& x, Single& p);

// Z receives the standard normal quantile of P, held at -4.87762 below
// .00001 and at 4.87762 above .99999: with Q = P up to .5 and 1 - P above,
// T = SQR(LOG(1 / Q^2)) in single precision and
//   RATIO = (c0 + c1 T + c2 T^2) / (1 + e1 T + e2 T^2 + e3 T^3),
// Z = RATIO - T up to .5 and T - RATIO above, in extended precision.
void NormalQuantileInExtended(const Single& p, Single& z);

// The same two functions, faster: each value is formed in double precision
// with a known bound on its error, and is taken when every value within the
// bound rounds to the same single; otherwise (a few inputs in a million) the
// extended forms above give it. They agree with the extended forms on every
// single-precision input (bench/normal_check runs through all of them).
void NormalCdf(const Single& x, Single& p);
void NormalQuantile(const Single& p, Single& z);

namespace detail {

// The single that every value within `bound` of `v` rounds to, or false
// when the bound straddles the midpoint between two singles.
inline bool OneSingle(double v, double bound, float& single) {
  float low = static_cast<float>(v - bound), high = static_cast<float>(v + bound);
  single = low;
  return low == high;
}

}  // namespace detail

inline void NormalCdf(const Single& x, Single& p) {
  if constexpr (kStepByStep) {
    NormalCdfInExtended(x, p);
    return;
  }
  const float xv = x.value();
  if (xv < -4.87726f) {
    p = .00001f;
    return;
  }
  if (xv > 4.87726f) {
    p = .99999f;
    return;
  }
  constexpr double d1 = .0498673470f, d2 = .0211410061f, d3 = .0032776263f,
                   d4 = .0000380036f, d5 = .0000488906f, d6 = .0000053830f;
  // Every term is positive, so POLY is within 10 units in the last place
  // of double precision; its 16th power, by four squarings, within 200; P
  // within 2e-14 of its value relative to it, against 1e-12 allowed here.
  const double y = std::fabs(static_cast<double>(xv));
  const double y2 = y * y;
  const double poly = 1 + y * ((d1 + y * d2) + y2 * ((d3 + y * d4) + y2 * (d5 + y * d6)));
  const double p2 = poly * poly, p4 = p2 * p2, p8 = p4 * p4, p16 = p8 * p8;
  const double tail = .5 / p16;
  const double v = xv >= 0 ? 1 - tail : tail;
  float single;
  if (detail::OneSingle(v, v * 1e-12, single)) {
    p = single;
  } else {
    NormalCdfInExtended(x, p);
  }
}

inline void NormalQuantile(const Single& p, Single& z) {
  if constexpr (kStepByStep) {
    NormalQuantileInExtended(p, z);
    return;
  }
  const float pv = p.value();
  if (pv < .00001f) {
    z = -4.87762f;
    return;
  }
  if (pv > .99999f) {
    z = 4.87762f;
    return;
  }
  constexpr double c0 = 2.515517f, c1 = .802853f, c2 = .010328f;
  constexpr double e1 = 1.432788f, e2 = .189269f, e3 = .001308f;
  const float q = pv > .5f ? 1 - pv : pv;  // exact
  // LOG(1 / Q^2) is -2 LOG(Q): the logarithm and the root leave T within
  // 3e-16 of its value relative to it, against 1e-13 allowed here.
  const double t_wide = std::sqrt(-2 * std::log(static_cast<double>(q)));
  float t_single;
  if (!detail::OneSingle(t_wide, t_wide * 1e-13, t_single)) {
    NormalQuantileInExtended(p, z);
    return;
  }
  // RATIO, of positive terms, is within 3e-15 of its value (at most 2.6);
  // Z within 4e-15, against 1e-13.
  const double t = t_single;
  const double t2 = t * t;
  const double ratio = (c0 + c1 * t + c2 * t2) / (1 + e1 * t + e2 * t2 + e3 * (t2 * t));
  const double v = pv <= .5f ? ratio - t : t - ratio;
  float single;
  if (detail::OneSingle(v, 1e-13, single)) {
    z = single;
  } else {
    NormalQuantileInExtended(p, z);
  }
}

}  // namespace irt
