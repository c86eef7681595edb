#include "console/builtin_data.h"

#include "console/answer.h"

namespace irt {

BuiltInData::BuiltInData(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    std::string item;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) {
        items_.push_back(item);
        item.clear();
      } else {
        item.push_back(c);
      }
    }
    items_.push_back(item);
  }
}

const std::string& BuiltInData::Next(const Where& where) {
  if (position_ >= items_.size()) Fault("Out of DATA", where);
  return items_[position_++];
}

Single BuiltInData::ReadNumber(Where where) {
  float value;
  // The items are the program's own: one that is not a number is a fault of
  // the program, which has no message of its own.
  if (ParseNumber(Next(where), value) != Parsed::Ok) Fault("Unprintable error", where);
  return Single(value);
}

std::string BuiltInData::ReadText(Where where) {
  std::string text;
  if (ParseText(Next(where), text) != Parsed::Ok) Fault("Unprintable error", where);
  return text;
}

}  // namespace irt
