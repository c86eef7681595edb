#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/format.h"
#include "sampler/deviates.h"

namespace irt {
namespace {

// The 64-bit product and Schrage's decomposition agree on every state.
TEST(ParkMillerStep, EqualsSchragesDecompositionOverEveryState) {
  std::int64_t differ = 0;
  for (std::int64_t s = 1; s <= 2147483647; ++s) {
    auto state = static_cast<std::int32_t>(s);
    differ += ParkMillerStep(state) != SchrageStep(state);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(SchrageStep(1), 16807);
  EXPECT_EQ(SchrageStep(127773), 16807LL * 127773 % 2147483647);
  EXPECT_EQ(SchrageStep(2147483646), 2147483647 - 16807);
  EXPECT_EQ(SchrageStep(2147483647), 0);
}

// The slot grows with LASTVAL, so the two forms agree everywhere when they
// agree around every place where the slot changes.
TEST(ShuffleSlot, EqualsTheStepByStepFormAroundEveryChange) {
  EXPECT_EQ(ShuffleSlot(2147483646), 32);  // slot number 33, held at 32
  EXPECT_EQ(ShuffleSlotInExtended(2147483646), 32);
  EXPECT_EQ(ShuffleSlot(1), 1);
  EXPECT_EQ(ShuffleSlotInExtended(1), 1);
  EXPECT_EQ(ShuffleSlotInExtended(0), 1);
  int changes = 0;
  for (std::int64_t at = 0; at < 2147483647; at += 67108865 / 2) {
    for (std::int64_t l = std::max<std::int64_t>(0, at - 600);
         l <= std::min<std::int64_t>(2147483647, at + 600); ++l) {
      auto lastval = static_cast<std::int32_t>(l);
      ASSERT_EQ(ShuffleSlot(lastval), ShuffleSlotInExtended(lastval)) << lastval;
      if (l > 0) changes += ShuffleSlotInExtended(lastval) != ShuffleSlotInExtended(lastval - 1);
    }
  }
  EXPECT_EQ(changes, 31);  // every change of slot was inside a window
}

std::string Text(Single s) { return FreeFormatNumber(s); }

// One state variable holding -123456, five calls at the start of a run.
TEST(UniformDeviate, KnownSequenceFromANegativeSeed) {
  DeviateGenerators gen;
  std::int32_t state = -123456;
  const char* expected[] = {" .9211874 ", " .6324786 ", " 7.527509E-02 ", " .4129536 ",
                            " .6175534 "};
  for (const char* text : expected) {
    Single r;
    gen.UniformDeviate(state, r);
    EXPECT_EQ(Text(r), text);
  }
  EXPECT_EQ(state, 1883697009);
}

// The sequence a fresh generator gives for a state, as texts, and the state
// it leaves.
std::pair<std::string, std::int32_t> FirstDeviates(DeviateGenerators& gen, std::int32_t state) {
  std::string texts;
  for (int i = 0; i < 5; ++i) {
    Single r;
    gen.UniformDeviate(state, r);
    texts += Text(r);
  }
  return {texts, state};
}

TEST(UniformDeviate, FirstCallStartsTheTableFromTheMagnitudeOrFromOne) {
  DeviateGenerators from_one;
  auto one = FirstDeviates(from_one, -1);
  // a positive state, 0 and 1 on the first call all start from 1
  for (std::int32_t state : {0, 1, 5, 2147483647}) {
    DeviateGenerators gen;
    EXPECT_EQ(FirstDeviates(gen, state), one) << state;
  }
  DeviateGenerators other;
  EXPECT_NE(FirstDeviates(other, -2), one);
}

TEST(UniformDeviate, StateOfZeroOrLessRestartsTheTable) {
  DeviateGenerators fresh;
  auto start = FirstDeviates(fresh, -123456);
  DeviateGenerators used;
  FirstDeviates(used, -99);
  EXPECT_EQ(FirstDeviates(used, -123456), start);
  // a positive state on a later call continues with the table in place
  DeviateGenerators continued;
  FirstDeviates(continued, -123456);
  EXPECT_NE(FirstDeviates(continued, 123456), start);
}

TEST(UniformDeviate, MagnitudeBeyondThirtyTwoBitsIsAnOverflow) {
  DeviateGenerators gen;
  std::int32_t state = -2147483647 - 1;
  Single r;
  try {
    gen.UniformDeviate(state, r);
    FAIL() << "no fault";
  } catch (const ProgramFault& fault) {
    EXPECT_EQ(fault.message, "Overflow");
  }
}

// The first pair of the polar method from the uniform deviates .9211874 and
// .6324786: V1 = .8423748, V2 = .2649572, RSQ = .7797976, FAC = .7986759;
// the call returns V2 x FAC and keeps V1 x FAC for the next call, which
// leaves the state alone.
TEST(NormalDeviate, PairThenSpare) {
  DeviateGenerators gen;
  std::int32_t state = -123456;
  Single g;
  gen.NormalDeviate(state, g);
  EXPECT_NEAR(g.value(), .2116196, 2e-6);
  std::int32_t after_pair = state;
  gen.NormalDeviate(state, g);
  EXPECT_NEAR(g.value(), .6727993, 2e-6);
  EXPECT_EQ(state, after_pair);
  gen.NormalDeviate(state, g);
  EXPECT_NE(state, after_pair);
}

TEST(NormalCdf, ValuesAndTailBounds) {
  struct Case {
    float x;
    const char* p;
  };
  const Case cases[] = {
      {0.0f, " .5 "},
      {-0.0f, " .5 "},
      {1.0f, " .8413447 "},
      {-4.87726f, " 5.576052E-07 "},  // the bound itself goes through the polynomial
      {-4.8772607f, " .00001 "},
      {-30.0f, " .00001 "},
      {4.8772607f, " .99999 "},
  };
  for (const Case& c : cases) {
    for (auto cdf : {NormalCdf, NormalCdfInExtended}) {
      Single x = c.x, p;
      cdf(x, p);
      EXPECT_EQ(Text(p), c.p) << c.x;
      EXPECT_EQ(x.value(), c.x);
    }
  }
  Single x = 4.87726f, p;
  NormalCdf(x, p);
  EXPECT_GT(p.value(), .99999f);
  EXPECT_LT(p.value(), 1.0f);
}

TEST(NormalQuantile, ValuesAndTailBounds) {
  struct Case {
    float p;
    const char* z;
  };
  const Case cases[] = {
      {0.5f, " 1.086208E-07 "},  // the approximation's error at the centre
      {0.975f, " 1.960395 "},
      {0.00001f, "-4.264844 "},  // the bound itself goes through the formula
      {0.0000099999f, "-4.87762 "},
      {0.0f, "-4.87762 "},
      {0.999991f, " 4.87762 "},
  };
  for (const Case& c : cases) {
    for (auto quantile : {NormalQuantile, NormalQuantileInExtended}) {
      Single p = c.p, z;
      quantile(p, z);
      EXPECT_EQ(Text(z), c.z) << c.p;
      EXPECT_EQ(p.value(), c.p);
    }
  }
  // symmetric up to the rounding of 1 - P
  Single p = .025f, low, high;
  NormalQuantile(p, low);
  Single q = .975f;
  NormalQuantile(q, high);
  EXPECT_NEAR(low.value(), -high.value(), 1e-6);
}

// The fast forms against the extended ones on a spread of inputs: every
// 4099th single-precision bit pattern of the range that reaches the
// formulas (bench/normal_check goes through all of them).
TEST(NormalFunctions, FastFormsEqualTheExtendedOnesAcrossTheirRange) {
  std::int64_t differ = 0, tried = 0;
  auto each = [&](float from, float to, auto check) {
    std::uint32_t low, high;
    std::memcpy(&low, &from, 4);
    std::memcpy(&high, &to, 4);
    for (std::uint32_t bits = low; bits <= high; bits += 4099) {
      float v;
      std::memcpy(&v, &bits, 4);
      differ += check(v);
      ++tried;
    }
  };
  auto cdf = [](float v) {
    for (float x : {v, -v}) {
      Single in = x, fast, extended;
      NormalCdf(in, fast);
      NormalCdfInExtended(in, extended);
      if (fast.value() != extended.value()) return true;
    }
    return false;
  };
  auto quantile = [](float v) {
    Single in = v, fast, extended;
    NormalQuantile(in, fast);
    NormalQuantileInExtended(in, extended);
    return fast.value() != extended.value();
  };
  each(0.0f, 4.87727f, cdf);
  each(.0000099f, .999991f, quantile);
  EXPECT_EQ(differ, 0) << " of " << tried;
}

}  // namespace
}  // namespace irt
