/*
 * Checks stored numbers, mathematical functions, table subscripts and counters against exact
 * single precision results and fault messages. Expressions are worked out in Ext and rounded when
 * a Single takes the result, so several cases provoke a fault just by storing a value that is too
 * large. FaultOf turns a ProgramFault into its message, while the address tests catch the fault
 * themselves to compare where it was raised. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "console/number.h"
#include "console/table.h"

namespace irt {
namespace {

// The message of the fault that `body` ends with, or "" when it ends normally.
template <class Body>
std::string FaultOf(Body body) {
  try {
    body();
  } catch (const ProgramFault& fault) {
    // An address has nine characters with a colon after the first four; this is checked for every
    // fault that passes through here.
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
  // The sum needs 31 significant bits and a single holds 24, so Ext(1) must come first to make the
  // addition extended.
  Single kept = (Ext(1) + tiny) - 1;
  EXPECT_EQ(kept.value(), tiny.value());
}

TEST(Numbers, FaultsEndTheProgramWithTheirMessage) {
  Single zero = 0;
  Single one = 1;
  Single big = 3E38f;
  EXPECT_EQ(FaultOf([&] { Single s = one / zero; (void)s; }), "Division by zero");
  // Zero over zero has a different message from one over zero.
  EXPECT_EQ(FaultOf([&] { Single s = zero / zero; (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = big * 2; (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(100)); (void)s; }), "Overflow");
  // e^100 is about 2.7E43, too large only for a single; e^20000 is about 1E8686, beyond even an
  // 80-bit extended number.
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(20000)); (void)s; }), "Overflow");
  EXPECT_EQ(FaultOf([&] { Single s = Log(zero); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Log(-one); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Sqr(-one); (void)s; }), "Illegal function call");
  EXPECT_EQ(FaultOf([&] { Single s = Pow(-one, .5f); (void)s; }), "Illegal function call");
  // A negative base is accepted with a whole exponent, unlike the .5 above.
  EXPECT_EQ(FaultOf([&] { Single s = Pow(-Ext(2), 2); EXPECT_EQ(s.value(), 4); }), "");
  EXPECT_EQ(FaultOf([&] { Single s = Exp(Ext(-20000)); EXPECT_EQ(s.value(), 0); }), "");
  // 1E-60 lies below the smallest single, about 1.4E-45, and becomes zero without a fault.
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

// Each case fails on one line and leaves the address of that line in `here`.
TEST(Numbers, AFaultNamesTheLineOfItsStatement) {
  Single zero = 0, minus = -1, big = 3E38f;
  Table<> row(3);
  Table2<> grid(2, 3);
  std::string here;
  // Keep each lambda on one line: the address noted first must come from the same line as the
  // statement that fails.
  const std::function<void()> failing[] = {
      [&] { here = AddressOf(Where::current()); Single s = 1 / zero; (void)s; },
      [&] { here = AddressOf(Where::current()); Single s = big * big / 3; (void)s; },
      [&] { here = AddressOf(Where::current()); Single s = Log(minus) + 1; (void)s; },
      [&] { here = AddressOf(Where::current()); Single s = 2 * Exp(Ext(12000)); (void)s; },
      [&] { here = AddressOf(Where::current()); Single s = Sqr(minus); (void)s; },
      [&] { here = AddressOf(Where::current()); Single s = Pow(zero, minus); (void)s; },
      [&] { here = AddressOf(Where::current()); (void)Index(big); },
      [&] { here = AddressOf(Where::current()); row(4) = 1; },
      [&] { here = AddressOf(Where::current()); grid(1, 4) = row(1); },
  };
  for (std::size_t c = 0; c < std::size(failing); ++c) {
    // Stays empty when a case raises no fault, which then fails the comparison with `here`.
    std::string address;
    try {
      failing[c]();
    } catch (const ProgramFault& fault) {
      address = fault.address;
    }
    EXPECT_EQ(address, here) << "case " << c;
  }
}

TEST(Numbers, SubscriptsOutsideATableAreAnError) {
  Table<> row(3);
  Table2<> grid(2, 3);
  // Both the subscript 0 and the bound itself are valid, so row(3) has four elements.
  EXPECT_EQ(FaultOf([&] { row(0) = 1; row(3) = 1; }), "");
  EXPECT_EQ(FaultOf([&] { grid(0, 0) = 1; grid(2, 3) = 1; }), "");
  for (int i : {-1, 4, -2147483647 - 1}) {
    EXPECT_EQ(FaultOf([&] { row(i) = 1; }), "Unprintable error") << i;
    EXPECT_EQ(FaultOf([&] { grid(i, 0) = 1; }), "Unprintable error") << i;
    EXPECT_EQ(FaultOf([&] { grid(0, i) = 1; }), "Unprintable error") << i;
  }
  // 3 is valid as the second subscript but not as the first, so each subscript is held to its own
  // bound.
  EXPECT_EQ(FaultOf([&] { grid(3, 0) = 1; }), "Unprintable error");
}

TEST(Numbers, SubscriptsRoundHalvesToEven) {
  EXPECT_EQ(Index(4.5f), 4);
  EXPECT_EQ(Index(5.5f), 6);
  EXPECT_EQ(Index(-0.5f), 0);
  EXPECT_EQ(Index(2.6f), 3);
  EXPECT_EQ(Index(32767.0f), 32767);
  EXPECT_EQ(Index(32767.49f), 32767);
  // The tie goes to the even -32768, which is in range, while 32767.5 below goes to 32768 and
  // overflows.
  EXPECT_EQ(Index(-32768.5f), -32768);
  EXPECT_EQ(Index(-3.5f), -4);
  EXPECT_EQ(Index(-2.5f), -2);
  // The largest single below one half: adding .5 in single precision and cutting off would give 1.
  EXPECT_EQ(Index(0.49999997f), 0);
  EXPECT_EQ(FaultOf([] { Index(32767.5f); }), "Overflow");
  EXPECT_EQ(FaultOf([] { Index(-32768.503f); }), "Overflow");
  EXPECT_EQ(FaultOf([] { Index(std::nanf("")); }), "Overflow");
  EXPECT_EQ(FaultOf([] { Index(32768.0f); }), "Overflow");
  EXPECT_EQ(FaultOf([] { Index(-32769.0f); }), "Overflow");
}

TEST(Numbers, CountersStopWhereSinglePrecisionCannotGrow) {
  Single counter = 16777215;  // 2^24 - 1
  EXPECT_TRUE(Advance(counter));
  EXPECT_EQ(counter.value(), 16777216.0f);
  // 16777217 has no single of its own and rounds back to 16777216, so the counter stays put and
  // false reports it.
  EXPECT_FALSE(Advance(counter));
  EXPECT_EQ(counter.value(), 16777216.0f);
}

}  // namespace
}  // namespace irt
