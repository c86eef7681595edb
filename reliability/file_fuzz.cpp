// The text of a response file of any bytes: reading it number by number
// never fails and always moves on, a run of separators counts as one, and
// the numbers read through a file are the numbers read from memory, with the
// report of the first item that is not a number and "Input past end of file"
// after the last one.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_file.h"
#include "reliability/fuzz_targets.h"

namespace irt::fuzz {
namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The items of a text up to its end or its first item that is not a number.
std::vector<FileNumber> Items(std::string_view text) {
  std::vector<FileNumber> items;
  std::size_t position = 0;
  for (;;) {
    std::size_t before = position;
    FileNumber n = NextFileNumber(text, position);
    Check(position <= text.size());
    if (n.status == FileNumber::Status::End) {
      Check(position == text.size());
      return items;
    }
    Check(position > before);
    items.push_back(n);
    if (n.status != FileNumber::Status::Number) return items;
  }
}

bool Same(const std::vector<FileNumber>& a, const std::vector<FileNumber>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].status != b[i].status) return false;
    if (a[i].status == FileNumber::Status::Number &&
        std::memcmp(&a[i].value, &b[i].value, sizeof(float)) != 0) {
      return false;
    }
  }
  return true;
}

// Reads the text back through a file, as a program reads its response file:
// the numbers, then the report that ends the reading.
std::vector<FileNumber> ThroughFile(std::string_view text, std::string& report) {
  char name[] = "/tmp/irt-fuzz-file-XXXXXX";
  int fd = mkstemp(name);
  Check(fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
  close(fd);
  std::vector<FileNumber> items;
  try {
    InputFile file(name, Where::current());
    for (;;) items.push_back({FileNumber::Status::Number, file.ReadNumber().value()});
  } catch (const ProgramFault& fault) {
    report = fault.message;
  }
  unlink(name);
  return items;
}

}  // namespace

int FileNumbers(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<FileNumber> items = Items(text);

  // every separator doubled: the same items
  std::string spread;
  for (char c : text) {
    spread.push_back(c);
    if (IsSeparator(c)) spread.push_back(c);
  }
  Check(Same(Items(spread), items));

  std::string report;
  std::vector<FileNumber> read = ThroughFile(text, report);
  std::vector<FileNumber> numbers = items;
  const char* expected = "Input past end of file";
  if (!items.empty() && items.back().status != FileNumber::Status::Number) {
    expected = items.back().status == FileNumber::Status::Overflow ? "Overflow" : "Unprintable error";
    numbers.pop_back();
  }
  Check(Same(read, numbers));
  Check(report == expected);
  return 0;
}

}  // namespace irt::fuzz

#ifdef IRT_FUZZ_ENGINE
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return irt::fuzz::FileNumbers(data, size);
}
#endif
