// A typed answer of any bytes: the parser never fails, an accepted number is
// finite, and the readings agree with each other whatever the form of the
// number: blanks inside it, letter case and a type mark change nothing, and a
// text, a number and an integer agree on which lines are well formed.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "console/answer.h"
#include "reliability/fuzz_targets.h"

namespace irt::fuzz {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsMark(char c) { return std::strchr("!#%&", c) != nullptr && c != '\0'; }

struct Reading {
  Parsed status;
  float value;
  bool operator==(const Reading& o) const {
    return status == o.status &&
           (status != Parsed::Ok || std::memcmp(&value, &o.value, sizeof value) == 0);
  }
};

Reading Number(std::string_view line) {
  Reading r{Parsed::Refused, 0};
  r.status = ParseNumber(line, r.value);
  return r;
}

}  // namespace

int Answer(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  std::string text;
  Parsed as_text = ParseText(line, text);
  Reading as_number = Number(line);
  std::int32_t whole;
  Parsed as_integer = ParseInteger(line, whole);

  if (as_number.status == Parsed::Ok) Check(std::isfinite(as_number.value));
  // one syntax for both kinds of number
  Check((as_number.status == Parsed::Refused) == (as_integer == Parsed::Refused));
  // an unquoted line is a text unless it holds a comma
  std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] != '"') {
    Check((as_text == Parsed::Ok) == (line.find(',') == std::string::npos));
    if (as_text == Parsed::Ok && !text.empty()) {
      Check(!IsBlank(text.front()) && text.back() != ' ');
    }
  }

  // blanks and tabs inside a number are ignored
  std::string packed;
  for (char c : line) {
    if (!IsBlank(c)) packed.push_back(c);
  }
  Check(Number(packed) == as_number);
  // the exponent letters and the radix forms are read in either case
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Check(Number(upper) == as_number);
  // a type mark leaves a number as it is
  if (as_number.status != Parsed::Refused && !packed.empty() && !IsMark(packed.back())) {
    Check(Number(line + "!") == as_number);
  }
  return 0;
}

}  // namespace irt::fuzz

#ifdef IRT_FUZZ_ENGINE
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return irt::fuzz::Answer(data, size);
}
#endif
