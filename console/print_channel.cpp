/*
 * Turns print operations into bytes for the sink. Text and plain numbers pass through Item, which
 * may break the line first; picture fields skip that test. Both end in Char, which alone advances
 * the column.
 */
#include "console/print_channel.h"

#include "console/format.h"

namespace irt {

PrintChannel::PrintChannel(Kind kind, std::function<void(std::string_view)> sink)
    : kind_(kind), sink_(std::move(sink)) {}

void PrintChannel::Char(char c) {
  if (kind_ == Kind::Console && column_ >= kConsoleWidth) Break();
  sink_(std::string_view(&c, 1));
  ++column_;
}

void PrintChannel::WriteChars(std::string_view text) {
  for (char c : text) Char(c);
}

void PrintChannel::Break() {
  sink_("\r\n");
  column_ = 0;
}

void PrintChannel::Item(std::string_view text) {
  // At column 0 a break would not help: an overlong text would only gain an empty line before it.
  if (kind_ == Kind::Console && column_ != 0 &&
      static_cast<int>(text.size()) > kConsoleWidth - column_) {
    Break();
  }
  WriteChars(text);
}

void PrintChannel::PrintText(std::string_view text) {
  if (!text.empty()) Item(text);
}

void PrintChannel::PrintNumber(Single value) {
  if (picture_.empty()) {
    Item(FreeFormatNumber(value));
  } else {
    WriteChars(PictureFormat(value, picture_));
  }
}

void PrintChannel::PrintInteger(std::int32_t value) {
  std::string text = value < 0 ? "-" : " ";
  // Widened first, as -2147483648 has no positive 32-bit counterpart.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  text += std::to_string(magnitude) + " ";
  Item(text);
}

void PrintChannel::NextZone() {
  int blanks = 14 - column_ % 14;
  // From column 60, 10 blanks plus a whole zone exceed the 20 columns left, so the line breaks.
  if (kind_ == Kind::Console && blanks + 14 > kConsoleWidth - column_) {
    Break();
    return;
  }
  WriteChars(std::string(blanks, ' '));
}

void PrintChannel::TabTo(int n) {
  if (n < 1) n = 1;
  // Stops wrap at 80: tab(81) means column 0.
  int target = (n - 1) % kConsoleWidth;
  if (column_ > target) Break();
  while (column_ < target) Char(' ');
}

void PrintChannel::UsePicture(std::string_view picture) { picture_ = picture; }

// A line left open keeps its picture.
void PrintChannel::EndLine() {
  Break();
  picture_.clear();
}

}  // namespace irt
