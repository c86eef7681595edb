#include "console/number.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace irt {

std::string AddressOf(const Where& where) {
  // First group: a hash of the source file's name; second: the line.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X",
                static_cast<unsigned>((hash ^ (hash >> 16)) & 0xFFFFu),
                static_cast<unsigned>(where.line() & 0xFFFFu));
  return text;
}

void Fault(const char* message, const Where& where) {
  throw ProgramFault{message, AddressOf(where)};
}

float Single::Store(long double v, const Where& w) {
  float f = static_cast<float>(v);
  if (!std::isfinite(f)) Fault("Overflow", w);
  return f;
}

namespace {
Ext Checked(long double v, const Where& w) {
  if (std::isnan(v) || std::isinf(v)) Fault("Overflow", w);
  return Ext(v, w);
}
}  // namespace

Ext operator+(Ext a, Ext b) { return Checked(a.value + b.value, a.where); }
Ext operator-(Ext a, Ext b) { return Checked(a.value - b.value, a.where); }
Ext operator*(Ext a, Ext b) { return Checked(a.value * b.value, a.where); }
Ext operator/(Ext a, Ext b) {
  if (b.value == 0) Fault(a.value == 0 ? "Overflow" : "Division by zero", a.where);
  return Checked(a.value / b.value, a.where);
}
Ext operator-(Ext a) { return Ext(-a.value, a.where); }
bool operator==(Ext a, Ext b) { return a.value == b.value; }
bool operator!=(Ext a, Ext b) { return a.value != b.value; }
bool operator<(Ext a, Ext b) { return a.value < b.value; }
bool operator<=(Ext a, Ext b) { return a.value <= b.value; }
bool operator>(Ext a, Ext b) { return a.value > b.value; }
bool operator>=(Ext a, Ext b) { return a.value >= b.value; }

namespace {
// A function result too large for double precision is an overflow.
Ext Result(long double v, const Where& w) {
  if (std::isnan(v) || std::fabs(v) > DBL_MAX) Fault("Overflow", w);
  return Ext(v, w);
}
}  // namespace

Ext Exp(Ext x) { return Result(std::exp(x.value), x.where); }

Ext Log(Ext x) {
  if (!(x.value > 0)) Fault("Illegal function call", x.where);
  return Ext(std::log(x.value), x.where);
}

Ext Sqr(Ext x) {
  if (x.value < 0) Fault("Illegal function call", x.where);
  return Ext(std::sqrt(x.value), x.where);
}

Ext Pow(Ext x, Ext y) {
  if (x.value < 0 && std::trunc(y.value) != y.value) Fault("Illegal function call", x.where);
  if (x.value == 0 && y.value < 0) Fault("Division by zero", x.where);
  return Result(std::pow(x.value, y.value), x.where);
}

Ext Abs(Ext x) { return Ext(std::fabs(x.value), x.where); }

int Index(Single s, Where w) {
  float r = std::nearbyint(s.value());  // the default rounding: halves to even
  if (!(r >= -32768.0f && r <= 32767.0f)) Fault("Overflow", w);
  return static_cast<int>(r);
}

bool Advance(Single& counter) {
  Single next = counter + 1;
  if (next == counter) return false;
  counter = next;
  return true;
}

}  // namespace irt
