/*
 * Names a failing statement by a short code that leaves out the directory of its source file, and
 * throws it with the message as a ProgramFault.
 */
#include "console/number.h"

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

void Fault(const char* message, Where where) {
  throw ProgramFault{message, AddressOf(where)};
}

}  // namespace irt
