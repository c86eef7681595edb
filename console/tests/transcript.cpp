#include "console/tests/transcript.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace irt::testing {

Transcript Run(const std::string& program, const char* answers) {
  return RunIn("", program, answers);
}

Transcript RunIn(const std::string& folder, const std::string& program, const char* answers) {
  char input_name[] = "/tmp/irt-answers-XXXXXX";
  int input = mkstemp(input_name);
  if (answers != nullptr) {
    std::string text = answers;
    if (write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  }
  close(input);
  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    int in = open(answers != nullptr ? input_name : "/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Transcript t;
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) t.output.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  unlink(input_name);
  return t;
}

WorkFolder::WorkFolder() {
  char name[] = "/tmp/irt-work-XXXXXX";
  if (mkdtemp(name) == nullptr) std::abort();
  path_ = name;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WorkFolder::Put(const std::string& name, const std::string& text) const {
  std::ofstream(Path(name), std::ios::binary) << text;
}

std::string WorkFolder::Contents(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WorkFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(Path(name));
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    auto end = output.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < output.size()) lines.push_back(output.substr(start));
      return lines;
    }
    lines.push_back(output.substr(start, end - start));
    start = end + 2;
  }
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> RunLines(const std::string& program, const std::string& answers) {
  auto t = Run(program, answers.c_str());
  EXPECT_EQ(t.status, 0) << answers;
  return Lines(t.output);
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::size_t Find(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) - lines.begin();
}

std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

double ValueAfter(const std::string& line, const std::string& label) {
  auto at = line.find(label);
  EXPECT_NE(at, std::string::npos) << "no " << label << " in " << line;
  return at == std::string::npos ? NAN : std::stod(line.substr(at + label.size()));
}

std::vector<double> Fields(const std::string& row, std::size_t width) {
  std::vector<double> values;
  for (std::size_t at = 0; at + width <= row.size(); at += width) {
    values.push_back(std::strtod(row.substr(at, width).c_str(), nullptr));
  }
  return values;
}

bool IsStopLine(const std::string& line, const std::string& program) {
  std::string name = program;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() < 8) name.resize(8, ' ');
  return std::regex_match(line,
                          std::regex("STOP in module " + name + " at address [0-9A-F]{4}:[0-9A-F]{4}"));
}

void ExpectStopReport(const std::vector<std::string>& lines, const std::string& program) {
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_TRUE(IsStopLine(lines.back(), program)) << lines.back();
}

}  // namespace irt::testing
