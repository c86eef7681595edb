// A program's built-in example data: its data lines, read item by item in
// order. Reading past the last item is the error "Out of DATA".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/number.h"

namespace irt {

class BuiltInData {
 public:
  // Each line holds items separated by commas, as written in a program.
  BuiltInData(std::initializer_list<std::string_view> lines);

  Single ReadNumber(Where where = Where::current());
  std::string ReadText(Where where = Where::current());

 private:
  const std::string& Next(const Where& where);

  std::vector<std::string> items_;
  std::size_t position_ = 0;
};

}  // namespace irt
