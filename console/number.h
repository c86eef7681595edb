// Numbers of the suite: every stored value is IEEE single precision, every
// expression is carried in 80-bit extended precision and rounded only when it
// is stored. `Single` is the stored value, `Ext` the value of an expression.
// Every store is checked: a value that rounds to an infinity or a NaN in single
// precision ends the program with "Overflow". Division, EXP, LOG, SQR and the
// power are checked here too, so no program makes its own arithmetic faults.
#pragma once

#include <cstdint>
#include <limits>
#include <source_location>
#include <string>

namespace irt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "expressions need the 80-bit extended format (64-bit significand)");

using Where = std::source_location;

// The text written after " at address ": a stable place of the failing statement.
std::string AddressOf(const Where& where);

// A run-time error that ends the program; RunProgram writes its report.
struct ProgramFault {
  std::string message;
  std::string address;
};
[[noreturn]] void Fault(const char* message, const Where& where);

class Single;

// A value in the middle of an expression, in extended precision. It remembers
// the statement it was formed in so that a fault can name it.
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
  Single(int v, Where w = Where::current()) : v_(Store(v, w)) {}
  Single(double) = delete;

  float value() const { return v_; }

  // Rounds to single precision; "Overflow" when the result is not finite.
  static float Store(long double v, const Where& w);

 private:
  float v_ = 0;
};

inline Ext::Ext(Single s, Where w) : value(s.value()), where(w) {}

Ext operator+(Ext a, Ext b);
Ext operator-(Ext a, Ext b);
Ext operator*(Ext a, Ext b);
// "Division by zero" for a nonzero value over zero, "Overflow" for 0 / 0.
Ext operator/(Ext a, Ext b);
Ext operator-(Ext a);
bool operator==(Ext a, Ext b);
bool operator!=(Ext a, Ext b);
bool operator<(Ext a, Ext b);
bool operator<=(Ext a, Ext b);
bool operator>(Ext a, Ext b);
bool operator>=(Ext a, Ext b);

// The functions of a formula, in extended precision.
Ext Exp(Ext x);          // "Overflow" past double precision
Ext Log(Ext x);          // "Illegal function call" for x <= 0
Ext Sqr(Ext x);          // square root; "Illegal function call" for x < 0
Ext Pow(Ext x, Ext y);   // x ^ y; "Illegal function call" for x < 0 and y not whole
Ext Abs(Ext x);

// A value used as a subscript: rounded to the nearest integer, halves to the
// even neighbour; outside -32768..32767 it is "Overflow".
int Index(Single s, Where w = Where::current());

// One step of a counted loop with a single-precision counter: the counter
// grows by 1; false when it can no longer grow (2^24 and beyond), so that no
// limit can make a loop run forever.
bool Advance(Single& counter);

}  // namespace irt
