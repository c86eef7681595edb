#include "console/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/answer.h"

namespace irt {
namespace {

bool IsSeparator(int c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One item from a source of bytes (`next` gives -1 at the end): separators
// skipped, the item read up to the next separator, then parsed as a number.
template <class NextByte>
FileNumber ScanNumber(NextByte next) {
  int c;
  do {
    c = next();
  } while (c >= 0 && IsSeparator(c));
  if (c < 0) return {FileNumber::Status::End, 0};
  // An endless item would otherwise hold memory without bound: one longer
  // than any number can be is refused as soon as it is seen to be so.
  std::string item;
  while (c >= 0 && !IsSeparator(c)) {
    if (item.size() == kLongestFileItem) return {FileNumber::Status::NotANumber, 0};
    item.push_back(static_cast<char>(c));
    c = next();
  }
  float value = 0;
  switch (ParseNumber(item, value)) {
    case Parsed::Ok:
      return {FileNumber::Status::Number, value};
    case Parsed::Overflow:
      return {FileNumber::Status::Overflow, 0};
    case Parsed::Refused:
      break;
  }
  return {FileNumber::Status::NotANumber, 0};
}

// The report for a file that cannot be opened.
const char* OpenFailure(int error, std::string_view name) {
  switch (error) {
    case ENOENT: {
      auto slash = name.find_last_of('/');
      if (slash == std::string_view::npos) return "File not found";
      struct stat folder{};
      std::string path(name.substr(0, slash == 0 ? 1 : slash));
      return stat(path.c_str(), &folder) == 0 ? "File not found" : "Path not found";
    }
    case ENOTDIR:
      return "Path not found";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case ENOMEM:
      return "Out of memory";
    default:
      return "Permission denied";
  }
}

}  // namespace

FileNumber NextFileNumber(std::string_view text, std::size_t& position) {
  return ScanNumber([&]() -> int {
    if (position >= text.size()) return -1;
    return static_cast<unsigned char>(text[position++]);
  });
}

OutputFile::OutputFile(std::string_view name, Where where, Emptied emptied)
    : opened_(where),
      channel_(PrintChannel::Kind::File, [this](std::string_view bytes) { Write(bytes); }) {
  std::string path(name);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (emptied == Emptied::AtOpening ? O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) Fault(OpenFailure(errno, name), where);
  struct stat info{};
  regular_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

void OutputFile::EmptyIfRegular() {
  if (fd_ < 0 || !regular_) return;
  // A regular file opened for writing can always be cut to nothing.
  [[maybe_unused]] int emptied = ftruncate(fd_, 0);
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (each_line_ && bytes.ends_with('\n')) {
    if (!WriteBuffer()) lost_ = true;
  } else if (buffer_.size() >= 65536) {
    Drain(opened_);
  }
}

bool OutputFile::WriteBuffer() {
  std::size_t done = 0;
  bool written = true;
  while (done < buffer_.size()) {
    ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(wrote);
    written_ += wrote;
  }
  buffer_.clear();
  return written;
}

void OutputFile::Drain(const Where& where) {
  if (!WriteBuffer() || lost_) Fault("Disk full", where);
}

void OutputFile::Close(Where where) {
  if (fd_ < 0) return;
  Drain(where);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fault("Disk full", where);
}

void OutputFile::Abandon() {
  if (fd_ < 0) return;
  if (!whole_records_) {
    WriteBuffer();
  } else {
    buffer_.clear();
    // A FIFO or a device cannot be cut: it keeps what reached it.
    if (regular_) {
      [[maybe_unused]] int cut = ftruncate(fd_, whole_length_);
    }
  }
  ::close(fd_);
  fd_ = -1;
}

InputFile::InputFile(std::string_view name, Where where) {
  std::string path(name);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) Fault(OpenFailure(errno, name), where);
  struct stat info{};
  if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    Close();
    Fault("Permission denied", where);
  }
}

InputFile::~InputFile() { Close(); }

int InputFile::NextByte(const Where& where) {
  if (position_ == size_) {
    if (at_end_) return -1;
    ssize_t got;
    do {
      got = ::read(fd_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) Fault("Unprintable error", where);
    if (got == 0) {
      at_end_ = true;
      return -1;
    }
    size_ = static_cast<std::size_t>(got);
    position_ = 0;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

Single InputFile::ReadNumber(Where where) {
  if (fd_ < 0) Fault("Unprintable error", where);
  FileNumber n = ScanNumber([&] { return NextByte(where); });
  switch (n.status) {
    case FileNumber::Status::Number:
      return Single(n.value);
    case FileNumber::Status::End:
      Fault("Input past end of file", where);
    case FileNumber::Status::Overflow:
      Fault("Overflow", where);
    case FileNumber::Status::NotANumber:
      break;
  }
  // The file is expected to hold numbers only: anything else has no message
  // of its own, as for a bad built-in data item.
  Fault("Unprintable error", where);
}

void InputFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace irt
