// Numbers of the suite: every stored value is IEEE single precision, every
// expression is carried in 80-bit extended precision and rounded only when it
// is stored. `Single` is the stored value, `Ext` the value of an expression.
// Every store is checked: a value that rounds to an infinity or a NaN in single
// precision ends the program with "Overflow". Division, EXP, LOG, SQR and the
// power are checked here too, so no program makes its own arithmetic faults.
//
// Everything a formula runs through is defined here, in the header, so that a
// checked expression compiles to the plain float / long double expression with
// one inline range test per operation. Only the fault itself is out of line.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <source_location>
#include <string>

namespace irt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "expressions need the 80-bit extended format (64-bit significand)");

// The place of a statement: one pointer to what the compiler records of it.
using Where = std::source_location;

// The text written after " at address ": a stable place of the failing statement.
std::string AddressOf(const Where& where);

// A run-time error that ends the program; RunProgram writes its report.
struct ProgramFault {
  std::string message;
  std::string address;
};
[[noreturn, gnu::cold, gnu::noinline]] void Fault(const char* message, Where where);

class Single;

// Tests for a finite value compare the magnitude with the infinity (a NaN
// fails every comparison).
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A value in the middle of an expression, in extended precision. It remembers
// the statement it was formed in so that a fault can name it; once a formula
// is compiled that place is a constant, used only on the fault's path.
class Ext {
 public:
  Ext(long double v, Where w = Where::current()) : value(v), where(w) {}
  Ext(int v, Where w = Where::current()) : value(v), where(w) {}
  Ext(float v, Where w = Where::current()) : value(v), where(w) {}
  // A decimal constant of a formula is the single-precision value nearest to
  // it: write it as a float (.05f), or as a long double where that is meant.
  Ext(double) = delete;
  inline Ext(Single s, Where w = Where::current());

  long double value;
  Where where;
};

// A stored single-precision value.
class Single {
 public:
  Single() = default;
  Single(Ext e, Where w = Where::current()) : v_(Store(e.value, w)) {}
  Single(long double v, Where w = Where::current()) : v_(Store(v, w)) {}
  Single(float v) : v_(v) {}
  // Every int is within single-precision range: rounded, never an overflow.
  Single(int v) : v_(static_cast<float>(v)) {}
  Single(double) = delete;

  float value() const { return v_; }

  // Rounds to single precision; "Overflow" when the result is not finite.
  static float Store(long double v, const Where& w) {
    float f = static_cast<float>(v);
    if (!(std::fabs(f) < kInfinity)) [[unlikely]] Fault("Overflow", w);
    return f;
  }

 private:
  float v_ = 0;
};

inline Ext::Ext(Single s, Where w) : value(s.value()), where(w) {}

namespace number_detail {
// An operation whose result is an infinity or a NaN is an overflow.
inline Ext Checked(long double v, const Where& w) {
  if (!(std::fabs(v) < kInfinity)) [[unlikely]] Fault("Overflow", w);
  return Ext(v, w);
}
// A function result too large for double precision is an overflow.
inline Ext Result(long double v, const Where& w) {
  if (!(std::fabs(v) <= DBL_MAX)) [[unlikely]] Fault("Overflow", w);
  return Ext(v, w);
}
}  // namespace number_detail

inline Ext operator+(Ext a, Ext b) { return number_detail::Checked(a.value + b.value, a.where); }
inline Ext operator-(Ext a, Ext b) { return number_detail::Checked(a.value - b.value, a.where); }
inline Ext operator*(Ext a, Ext b) { return number_detail::Checked(a.value * b.value, a.where); }
// "Division by zero" for a nonzero value over zero, "Overflow" for 0 / 0.
inline Ext operator/(Ext a, Ext b) {
  if (b.value == 0) [[unlikely]] {
    Fault(a.value == 0 ? "Overflow" : "Division by zero", a.where);
  }
  return number_detail::Checked(a.value / b.value, a.where);
}
inline Ext operator-(Ext a) { return Ext(-a.value, a.where); }
inline bool operator==(Ext a, Ext b) { return a.value == b.value; }
inline bool operator!=(Ext a, Ext b) { return a.value != b.value; }
inline bool operator<(Ext a, Ext b) { return a.value < b.value; }
inline bool operator<=(Ext a, Ext b) { return a.value <= b.value; }
inline bool operator>(Ext a, Ext b) { return a.value > b.value; }
inline bool operator>=(Ext a, Ext b) { return a.value >= b.value; }

// The functions of a formula, in extended precision.

// "Overflow" past double precision.
inline Ext Exp(Ext x) { return number_detail::Result(std::exp(x.value), x.where); }

// "Illegal function call" for x <= 0.
inline Ext Log(Ext x) {
  if (!(x.value > 0)) [[unlikely]] Fault("Illegal function call", x.where);
  return Ext(std::log(x.value), x.where);
}

// Square root; "Illegal function call" for x < 0.
inline Ext Sqr(Ext x) {
  if (x.value < 0) [[unlikely]] Fault("Illegal function call", x.where);
  return Ext(std::sqrt(x.value), x.where);
}

// x ^ y; "Illegal function call" for x < 0 and y not whole.
inline Ext Pow(Ext x, Ext y) {
  if (x.value < 0 && std::trunc(y.value) != y.value) [[unlikely]] {
    Fault("Illegal function call", x.where);
  }
  if (x.value == 0 && y.value < 0) [[unlikely]] Fault("Division by zero", x.where);
  return number_detail::Result(std::pow(x.value, y.value), x.where);
}

inline Ext Abs(Ext x) { return Ext(std::fabs(x.value), x.where); }

// A value used as a subscript: rounded to the nearest integer, halves to the
// even neighbour; outside -32768..32767 it is "Overflow".
inline int Index(Single s, Where w = Where::current()) {
  float v = s.value();
  // Exactly the values that round into -32768..32767 (NaN fails both tests).
  if (!(v >= -32768.5f && v < 32767.5f)) [[unlikely]] Fault("Overflow", w);
  // Below 2^22 in magnitude, adding and taking away 1.5 x 2^23 rounds to a
  // whole number in the default rounding, halves to even.
  const float shift = 12582912.0f;
  return static_cast<int>((v + shift) - shift);
}

// One step of a counted loop with a single-precision counter: the counter
// grows by 1; false when it can no longer grow (2^24 and beyond), so that no
// limit can make a loop run forever.
inline bool Advance(Single& counter) {
  Single next = counter + 1;
  if (next == counter) return false;
  counter = next;
  return true;
}

}  // namespace irt
