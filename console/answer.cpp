/*
 * Turns one typed line or data item into a text, a single-precision number or a 32-bit integer.
 * Both number parsers pass the line through Scan, which checks the syntax and leaves either an
 * exact radix value or a cleaned decimal string, and each then does its own conversion and range
 * test. Bad syntax gives Refused and a value out of range gives Overflow, so the caller can tell
 * the two apart.
 */
#include "console/answer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace irt {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a number item as a decimal text for strtof / strtold, or as an
// exact integer for &H and &O. Returns false when the item is malformed.
struct NumberItem {
  bool radix = false;     // &H or &O
  long double whole = 0;  // value of a radix item
  std::string decimal;    // normalised decimal text otherwise
};

// Blanks are dropped before anything else is looked at, so "1 000" reads as 1000.
bool Scan(std::string_view line, NumberItem& item) {
  std::string s;
  for (char c : line) {
    if (!IsBlank(c)) s.push_back(c);
  }
  if (s.empty()) {
    item.decimal = "0";
    return true;
  }
  // a type mark leaves the value as it is
  if (std::string_view("!#%&").find(s.back()) != std::string_view::npos) {
    s.pop_back();
    // A mark alone is malformed, although a blank line counts as 0.
    if (s.empty()) return false;
  }
  if (s.size() >= 2 && s[0] == '&') {
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base == 0 || s.size() == 2) return false;
    item.radix = true;
    for (std::size_t i = 2; i < s.size(); ++i) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      // 99 exceeds both bases, so the one test below refuses stray characters as well as an 8 in
      // an octal item. For &H1F the sum goes 1, then 1 * 16 + 15 = 31.
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : 99;
      if (digit >= base) return false;
      item.whole = item.whole * base + digit;
    }
    return true;
  }
  std::size_t i = 0;
  std::string out;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.push_back(s[i++]);
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      ++digits;
      out.push_back(s[i]);
    } else if (s[i] == '.' && !point) {
      point = true;
      out.push_back('.');
    } else {
      break;
    }
  }
  // "5." and ".5" pass; a lone sign or point does not.
  if (digits == 0) return false;
  if (i < s.size()) {
    char e = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (e != 'E' && e != 'D') return false;
    // The C conversions do not know D as an exponent letter, so 1D3 is handed on as 1e3.
    out.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.push_back(s[i++]);
    int exponent_digits = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      out.push_back(s[i]);
      ++exponent_digits;
    }
    if (exponent_digits == 0 || i != s.size()) return false;
  }
  item.decimal = out;
  return true;
}

}  // namespace

Parsed ParseText(std::string_view line, std::string& text) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string_view rest = line.substr(i);
  if (!rest.empty() && rest[0] == '"') {
    auto close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      // Without a closing quote the text runs to the end of the line, commas and trailing blanks
      // included.
      text = std::string(rest.substr(1));
      return Parsed::Ok;
    }
    text = std::string(rest.substr(1, close - 1));
    for (char c : rest.substr(close + 1)) {
      if (!IsBlank(c)) return Parsed::Refused;
    }
    return Parsed::Ok;
  }
  if (rest.find(',') != std::string_view::npos) return Parsed::Refused;
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  text = std::string(rest);
  return Parsed::Ok;
}

Parsed ParseNumber(std::string_view line, float& value) {
  NumberItem item;
  if (!Scan(line, item)) return Parsed::Refused;
  if (item.radix) {
    value = static_cast<float>(item.whole);
  } else {
    // Converting straight to float rounds once; going through a wider type could round twice.
    value = std::strtof(item.decimal.c_str(), nullptr);
  }
  return std::isfinite(value) ? Parsed::Ok : Parsed::Overflow;
}

Parsed ParseInteger(std::string_view line, std::int32_t& value) {
  NumberItem item;
  if (!Scan(line, item)) return Parsed::Refused;
  long double v = item.radix ? item.whole : std::strtold(item.decimal.c_str(), nullptr);
  // Rounding precedes the range test: 2147483647.4 still fits, while 2147483647.5 goes to the even
  // 2147483648 and overflows.
  v = std::nearbyint(v);
  if (!(v >= -2147483648.0L && v <= 2147483647.0L)) return Parsed::Overflow;
  value = static_cast<std::int32_t>(v);
  return Parsed::Ok;
}

}  // namespace irt
