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
#include <cstdint>

#include "console/number.h"

namespace irt {

// One step of the congruential sequence: 16807 x S modulo 2^31 - 1 for
// 1 <= S <= 2^31 - 2 (2^31 - 1 itself gives 0).
std::int32_t ParkMillerStep(std::int32_t s);

class DeviateGenerators {
 public:
  // R receives a deviate in (0, 1): at least 2^-31, at most 1 - 2^-23. A
  // state of 0 or less, and the first call, start the shuffle table again
  // from the state's magnitude (at least 1). "Overflow" when the magnitude
  // does not fit 32 bits.
  void UniformDeviate(std::int32_t& state, Single& r, Where where = Where::current());

  // G receives a standard normal deviate. Every second call returns the
  // spare of the last pair without touching the state.
  void NormalDeviate(std::int32_t& state, Single& g, Where where = Where::current());

 private:
  std::array<std::int32_t, 33> shuffle_{};  // slots 1 to 32
  std::int32_t lastval_ = 0;
  Single spareflag_ = 0;
  Single spare_ = 0;
};

// P receives the standard normal distribution function at X, held at .00001
// below -4.87726 and at .99999 above 4.87726.
void NormalCdf(const Single& x, Single& p);

// Z receives the standard normal quantile of P, held at -4.87762 below
// .00001 and at 4.87762 above .99999.
void NormalQuantile(const Single& p, Single& z);

}  // namespace irt
