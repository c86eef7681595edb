// A destination of print operations: the 80-column console, or a text file.
// It keeps the column of the current line and the picture in force, and
// places items by the rules of the console: the fit test for items, the break
// at 80 characters, print zones of 14 columns and tab stops.
//
// A print operation reads like its layout: print(tab(5), "P1= ", p1) writes
// the items and ends the line; a last item `open` (or a last `zone`) leaves
// the line open; `Using("####.#####")` writes the numbers after it through
// the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "console/number.h"

namespace irt {

struct Tab {
  int column;
};
inline Tab tab(int column) { return Tab{column}; }

struct Zone {};
inline constexpr Zone zone{};

struct Open {};
inline constexpr Open open{};

struct Using {
  std::string_view picture;
};

// A 32-bit integer written as such (a blank or "-", the digits, a blank).
struct Integer {
  std::int32_t value;
};

class PrintChannel {
 public:
  enum class Kind { Console, File };
  static constexpr int kConsoleWidth = 80;

  // `sink` receives the bytes written.
  PrintChannel(Kind kind, std::function<void(std::string_view)> sink);

  void PrintText(std::string_view text);
  void PrintNumber(Single value);
  void PrintInteger(std::int32_t value);
  void NextZone();
  void TabTo(int n);
  void UsePicture(std::string_view picture);
  void EndLine();

  // Characters written one by one, with the break at 80 but no fit test:
  // prompts, echoed answers and reports.
  void WriteChars(std::string_view text);
  // The line was ended outside the channel (the terminal's echo of Enter, a
  // cleared screen).
  void LineEndedElsewhere() { column_ = 0; }

  int column() const { return column_; }

  template <class... Items>
  void print(const Items&... items) {
    (Put(items), ...);
    if constexpr (sizeof...(Items) == 0) {
      EndLine();
    } else {
      using Last = std::tuple_element_t<sizeof...(Items) - 1, std::tuple<Items...>>;
      if constexpr (!std::is_same_v<Last, Open> && !std::is_same_v<Last, Zone>) EndLine();
    }
  }

 private:
  void Put(std::string_view text) { PrintText(text); }
  void Put(const char* text) { PrintText(text); }
  void Put(const std::string& text) { PrintText(text); }
  void Put(Single value) { PrintNumber(value); }
  void Put(Integer value) { PrintInteger(value.value); }
  void Put(Tab t) { TabTo(t.column); }
  void Put(Zone) { NextZone(); }
  void Put(Open) {}
  void Put(Using u) { UsePicture(u.picture); }
  // Only single-precision values are printed as numbers.
  template <class T>
  void Put(const T&) = delete;

  void Item(std::string_view text);  // the fit test, then the characters
  void Char(char c);
  void Break();  // a line end that keeps the picture

  Kind kind_;
  std::function<void(std::string_view)> sink_;
  int column_ = 0;
  std::string picture_;
};

}  // namespace irt
