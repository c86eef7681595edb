#include <gtest/gtest.h>

#include <cmath>

#include "console/number.h"

namespace irt {
namespace {

// The message of the fault that `body` ends with, or "" when it ends normally.
template <class Body>
std::string FaultOf(Body body) {
  try {
    body();
  } catch (const ProgramFault& fault) {
    EXPECT_EQ(fault.address.size(), 9u);
    EXPECT_EQ(fault.address[4], ':');
    return fault.message;
  }
  return "";
}

TEST(Numbers, StoresRoundToSinglePrecision) {
  Single third = Ext(1) / 3;
  EXPECT_EQ(third.value(), 1.0f / 3.0f);
  Single nearest = .05f;
  EXPECT_EQ(nearest.value(), 0.05f);
}

TEST(Numbers, ExpressionsKeepExtendedPrecisionUntilStored) {
  Single big = 1E30f;
  // the product is beyond single precision, the quotient is not
  Single back = big * big / big;
  EXPECT_EQ(back.value(), 1E30f);
  // 1 + 2^-30 - 1 is lost in single precision, kept in extended
  Single tiny = 9.313225746154785E-10f;  // 2^-30
  Single kept = (Ext(1) + tiny) - 1;
  EXPECT_EQ(kept.value(), tiny.value());
}

TEST(Numbers, FaultsEndTheProgramWithTheirMessage) {
  Single zero = 0;
  Single one = 1;
  Single big = 3E38f;
  EXPECT_EQ(FaultOf([&] { Single s = one / zero; (void)s; }), "Division by zero");
  EXPECT_EQ(FaultOf([&] { Single s = zero / zero; (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = big * 2; (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(100)); (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(20000)); (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = Log(zero); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Log(-one); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Sqr(-one); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Pow(-one, .5f); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Pow(-Ext(2), 2); EXPECT_EQ(s.value(), 4); }), "");
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(-20000)); EXPECT_EQ(s.value(), 0); }), "");
  EXPECT_EQ(FaultOf([&] { Single s = 1E-30f * Ext(1E-30f); EXPECT_EQ(s.value(), 0); }), "");
}

TEST(Numbers, TheAddressNamesTheStatement) {
  Single zero = 0;
  std::string first, second;
  try { Single s = 1 / zero; (void)s; } catch (const ProgramFault& f) { first = f.address; }
  try { Single s = 1 / zero; (void)s; } catch (const ProgramFault& f) { second = f.address; }
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 4), second.substr(0, 4));
}

TEST(Numbers, SubscriptsRoundHalvesToEven) {
  EXPECT_EQ(Index(4.5f), 4);
  EXPECT_EQ(Index(5.5f), 6);
  EXPECT_EQ(Index(-0.5f), 0);
  EXPECT_EQ(Index(2.6f), 3);
  EXPECT_EQ(Index(32767.0f), 32767);
  EXPECT_EQ(FaultOf([] { Index(32768.0f); }), "Overflow");
  EXPECT_EQ(FaultOf([] { Index(-32769.0f); }), "Overflow");
}

TEST(Numbers, CountersStopWhereSinglePrecisionCannotGrow) {
  Single counter = 16777215;  // 2^24 - 1
  EXPECT_TRUE(Advance(counter));
  EXPECT_EQ(counter.value(), 16777216.0f);
  EXPECT_FALSE(Advance(counter));
  EXPECT_EQ(counter.value(), 16777216.0f);
}

}  // namespace
}  // namespace irt
