// The syntax of a typed answer and of a built-in data item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace irt {

enum class Parsed { Ok, Refused, Overflow };

// A text item: a quoted text, or the characters up to a comma or the end,
// leading blanks and tabs skipped and trailing blanks removed. Refused when
// anything but blanks follows the item.
Parsed ParseText(std::string_view line, std::string& text);

// A number item: [sign] digits [. digits] [E|D [sign] digits], or &H / &O
// digits, with an optional type mark (! # % &); blanks and tabs inside are
// ignored, an empty line is 0. The value is the nearest single-precision one.
Parsed ParseNumber(std::string_view line, float& value);

// The same syntax rounded to the nearest 32-bit integer, halves to even.
Parsed ParseInteger(std::string_view line, std::int32_t& value);

}  // namespace irt
