#include "console/format.h"

#include <cstdio>
#include <cstdlib>

namespace irt {
namespace {

// The magnitude of a value as its 16 significant decimal digits and the power
// of ten of the first of them (the value widened exactly to double precision).
struct Digits {
  std::string digits;  // 16 characters, '0' to '9'
  int exponent = 0;
};

Digits SixteenDigits(float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", std::abs(static_cast<double>(v)));
  Digits d;
  d.digits.push_back(text[0]);
  d.digits.append(text + 2, 15);
  d.exponent = std::atoi(text + 18);
  return d;
}

// Keeps the first `count` digits, rounding up on a next digit of 5 or more.
// A carry past the first digit raises the exponent. count >= 1.
Digits RoundTo(const Digits& d, int count) {
  Digits r;
  r.exponent = d.exponent;
  r.digits = d.digits.substr(0, count);
  r.digits.resize(count, '0');
  if (count < static_cast<int>(d.digits.size()) && d.digits[count] >= '5') {
    int i = count - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
      ++r.digits[i];
    } else {
      r.digits.insert(r.digits.begin(), '1');
      r.digits.pop_back();
      ++r.exponent;
    }
  }
  return r;
}

std::string TwoDigitExponent(int e) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return text;
}

}  // namespace

std::string FreeFormatNumber(Single value) {
  float v = value.value();
  std::string text = v < 0 ? "-" : " ";
  if (v == 0) return text + "0 ";
  Digits d = RoundTo(SixteenDigits(v), 7);
  std::string digits = d.digits;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  int e = d.exponent - (n - 1);  // power of ten of the last digit
  if (std::abs(e) <= 7 && n + e <= 7) {
    if (n + e > 0) {
      if (e >= 0) {
        text += digits + std::string(e, '0');
      } else {
        text += digits.substr(0, n + e) + "." + digits.substr(n + e);
      }
    } else {
      text += "." + std::string(-(n + e), '0') + digits;
    }
  } else {
    text += digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    text += "E" + TwoDigitExponent(e + n - 1);
  }
  return text + " ";
}

std::string PictureFormat(Single value, std::string_view picture) {
  float v = value.value();
  auto point = picture.find('.');
  int k = static_cast<int>(point);
  int m = static_cast<int>(picture.size() - point - 1);
  bool negative = v < 0;
  Digits d = SixteenDigits(v);

  // round(|v| * 10^m) as a digit string, from the 16-digit form
  std::string scaled;
  int kept = d.exponent + 1 + m;
  if (v == 0 || kept < 0) {
    scaled = "0";
  } else if (kept == 0) {
    scaled = d.digits[0] >= '5' ? "1" : "0";
  } else if (kept >= 16) {
    scaled = d.digits + std::string(kept - 16, '0');
  } else {
    Digits r = RoundTo(d, kept);
    scaled = r.digits;
    if (r.exponent != d.exponent) scaled += '0';
  }
  if (static_cast<int>(scaled.size()) < m + 1) {
    scaled.insert(0, m + 1 - scaled.size(), '0');
  }
  std::string integer = scaled.substr(0, scaled.size() - m);
  std::string decimals = scaled.substr(scaled.size() - m);
  int digits = integer == "0" ? 0 : static_cast<int>(integer.size());
  int over = digits + (negative ? 1 : 0) - k;

  std::string number = (negative ? "-" : "") + integer + "." + decimals;
  if (over <= 0) return std::string(k + 1 + m - number.size(), ' ') + number;
  if (over <= 4) return "%" + number;
  Digits r = RoundTo(d, k - 1 + m);
  return "%" + std::string(negative ? "-" : " ") + r.digits.substr(0, k - 1) + "." +
         r.digits.substr(k - 1) + "E" + TwoDigitExponent(r.exponent - (k - 2));
}

}  // namespace irt
