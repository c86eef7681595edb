#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/format.h"
#include "sampler/deviates.h"

namespace irt {
namespace {

TEST(ParkMillerStep, IsTheMultiplicationModuloTheMersennePrime) {
  const std::int32_t states[] = {1,          2,          127772,     127773,    127774,
                                 16807,      63886,      63887,      1043618065, 1073741823,
                                 1073741824, 2147483645, 2147483646};
  for (std::int32_t s : states) {
    std::int64_t expected = 16807LL * s % 2147483647;
    EXPECT_EQ(ParkMillerStep(s), expected) << s;
  }
  EXPECT_EQ(ParkMillerStep(2147483647), 0);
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
    Single x = c.x, p;
    NormalCdf(x, p);
    EXPECT_EQ(Text(p), c.p) << c.x;
    EXPECT_EQ(x.value(), c.x);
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
    Single p = c.p, z;
    NormalQuantile(p, z);
    EXPECT_EQ(Text(z), c.z) << c.p;
    EXPECT_EQ(p.value(), c.p);
  }
  // symmetric up to the rounding of 1 - P
  Single p = .025f, low, high;
  NormalQuantile(p, low);
  Single q = .975f;
  NormalQuantile(q, high);
  EXPECT_NEAR(low.value(), -high.value(), 1e-6);
}

}  // namespace
}  // namespace irt
