// Every program ends cleanly whatever is typed or piped in: a few hundred
// seeded random answer streams per program, each run bounded in time. A run
// ends with exit status 0 (its normal end or the stop report) or 1 (an error
// report as its last line), writes nothing to standard error, and never hangs.
// A failure names the seed and the answers, so that the run can be repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "console/answer.h"
#include "console/tests/transcript.h"

namespace {

using irt::testing::Lines;
using irt::testing::RunWithin;

// What a question takes, which is what its answers are drawn around.
enum class Answer {
  YesNo,   // a trace switch or an option
  Count,   // a cycle or iteration limit: kept small so that every run is short
  Choice,  // a number that selects a model or a variant
};

struct Program {
  const char* name;
  const char* path;
  std::vector<Answer> questions;  // in the order asked when every answer is no
  bool stops;                     // its normal end is the stop report
  // For a program that reads a response file: its contents, put in a fresh
  // working folder for every run.
  const char* response_file = nullptr;
  // No accepted number below this reaches the program (chaincal multiplies
  // two of its answers into its number of iterations).
  float lowest = -std::numeric_limits<float>::infinity();
  // Lines besides the error reports that a run may end on with status 1: the
  // program's own messages for answers it cannot work with.
  std::vector<std::string> own_failures = {};
};

// The test names show the program.
void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// No accepted number above this reaches a program, whichever question it
// lands on (a refused answer shifts the later ones to earlier questions).
constexpr float kLargestCount = 8;

using enum Answer;
const Program kPrograms[] = {
    {"itemcal", PROGRAM_ITEMCAL, {YesNo, YesNo, Count}, false},
    {"abilmean", PROGRAM_ABILMEAN, {YesNo, YesNo}, true},
    {"abilmax", PROGRAM_ABILMAX, {YesNo, YesNo, Count, Choice}, true},
    {"abilmode", PROGRAM_ABILMODE, {YesNo, YesNo, Count}, true},
    {"margcal", PROGRAM_MARGCAL, {YesNo, YesNo, YesNo, YesNo, Count}, true},
    {"bayescal", PROGRAM_BAYESCAL, {YesNo, YesNo, YesNo, YesNo, YesNo, Count}, true},
    {"jointcal", PROGRAM_JOINTCAL, {YesNo, YesNo, YesNo}, true},
    {"popcal", PROGRAM_POPCAL, {}, false},
    {"raschcal", PROGRAM_RASCHCAL, {YesNo, Count}, false},
    {"raschem", PROGRAM_RASCHEM, {YesNo, Count}, false},
    {"chaincal", PROGRAM_CHAINCAL, {YesNo, Count, Count, Choice, Count, Count, Count}, false,
     // eight examinees by eight items, the most that the counts can ask for
     "0 1 1 0 1 0 0 1\r\n1 1 0 1 0 0 1 1\r\n0 0 0 1 1 1 0 1\r\n1 0 1 1 0 1 1 0\r\n"
     "1 1 1 0 0 0 1 0\r\n0 1 0 0 1 1 1 1\r\n1 0 0 1 1 0 0 0\r\n0 0 1 0 0 1 1 1\r\n",
     -kLargestCount,
     {"THE NUMBER OF EXAMINEES MUST NOT BE NEGATIVE", "THE NUMBER OF ITEMS MUST BE AT LEAST 1"}},
};

constexpr int kStreams = 300;
constexpr double kSecondsPerRun = 10;

// The answers of one stream, drawn from a seeded generator.
class Answers {
 public:
  explicit Answers(std::uint32_t seed) : random_(seed) {}

  std::string Stream(const Program& program) {
    std::string stream;
    // the questions, a few refused answers among them, and some lines more
    std::size_t lines = program.questions.size() + Below(4);
    for (std::size_t i = 0; i < lines; ++i) {
      Answer kind = i < program.questions.size() ? program.questions[i] : Choice;
      stream += Line(kind, program.lowest) + (Below(10) == 0 ? "\r\n" : "\n");
    }
    // input that ends early, sometimes in the middle of a line
    if (Below(4) == 0 && !stream.empty()) {
      stream.resize(Below(static_cast<std::uint32_t>(stream.size())));
    }
    return stream;
  }

 private:
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : random_() % n; }
  template <std::size_t N>
  const char* Pick(const char* const (&texts)[N]) {
    return texts[Below(N)];
  }

  // One answer line: usually one that fits the question, else anything.
  std::string Line(Answer kind, float lowest) {
    for (;;) {
      std::string line = Below(2) == 0 ? Fitting(kind) : Anything();
      float value;
      if (irt::ParseNumber(line, value) == irt::Parsed::Ok &&
          (value > kLargestCount || value < lowest)) {
        continue;
      }
      return line;
    }
  }

  std::string Fitting(Answer kind) {
    static const char* const yes_no[] = {"Y", "y", "N", "n", "YES", "yes", "no", " Y", "Y  ",
                                         "\tY", "\"Y\"", "\" Y\"", "Yy"};
    static const char* const counts[] = {"0",   "1",    "2",     "3",  "5",   "-1",   "-3",
                                         "2.5", ".5D1", "1E0",   "&H3", "&O7", "4!",   "3#",
                                         "2%",  "6&",   "1 0",   "+2", "1e-30", "-1E30", "0.49"};
    switch (kind) {
      case YesNo: return Pick(yes_no);
      case Count: return Pick(counts);
      case Choice: return Number();
    }
    return "";
  }

  // A number in one of the typed forms.
  std::string Number() {
    static const char* const signs[] = {"", "", "-", "+"};
    static const char* const exponents[] = {"E", "e", "D", "d"};
    std::string text = Pick(signs) + std::to_string(Below(10));
    if (Below(2) == 0) text += "." + std::to_string(Below(1000));
    if (Below(3) == 0) text += Pick(exponents) + std::string(Pick(signs)) + std::to_string(Below(50));
    return text;
  }

  std::string Anything() {
    static const char* const huge_tiny[] = {
        "1E39",   "-1E39",   "3.4028236E38", "3.4028234E38", "-3.4028235E38", "1D308", "1E4933",
        "1E-39",  "1E-46",   "-1E-50",       "1.401298E-45", "9.99999999999999999999E37",
        "&HFFFFFFFF", "&O777777777777777777777", "&H7FFFFFFF", "-2147483649", "1E-4950"};
    static const char* const malformed[] = {
        "1.2.3", "1E",  "E5", "--1", "+-1", "1e+", ".",  "-",   "+",  "1,2", "abc", "1a",
        "0x10",  "1_0", "&",  "&H",  "&O8", "&HG", "&Q1", "1!!", "!", "%",   "1E5.5", "1 E 2",
        "&H-1",  "- 1", ",",  ",Y",  "Y,",  "1D",  "..5", "5..", "1e--2", "&O", "&h1f", "&o17"};
    static const char* const texts[] = {"",        " ",         "\t",    "  \t ",  "\"abc\"",
                                        "\"",      "\"\"",      "\"Y\" x", "\"a,b\"", "\"unended",
                                        "\x1b[2J", "\x7f\x08",  "\xff\xfe", "caf\xc3\xa9",
                                        "Y\rN",    "\x03",      "\x04",  "\x1a"};
    switch (Below(7)) {
      case 0: return Pick(huge_tiny);
      case 1: return Pick(malformed);
      case 2: return Pick(texts);
      case 3: {
        static const char* const marks[] = {"!", "#", "%", "&", "!#", " ", ""};
        return Number() + Pick(marks);
      }
      case 4: return std::string(1 + Below(3), '\0') + (Below(2) == 0 ? "Y" : "1");
      case 5: {  // a long line
        static const char* const fills[] = {"9", "0", " ", "Y", "ab,", "1.", "\"", "\t"};
        std::string fill = Pick(fills), line;
        for (std::uint32_t n = 50 + Below(20000); line.size() < n;) line += fill;
        return line;
      }
      default: return Number();
    }
  }

  std::mt19937 random_;
};

// "<message> in module NAME     at address XXXX:XXXX"
bool IsReportLine(const std::string& line, const std::string& name) {
  std::string module;
  for (char c : name) module.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  module.resize(std::max<std::size_t>(module.size(), 8), ' ');
  static const std::regex report("(.+) in module (.{8,}) at address [0-9A-F]{4}:[0-9A-F]{4}");
  std::smatch m;
  return std::regex_match(line, m, report) && m[2] == module;
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      text += "\\n";
    } else if (c < 32 || c >= 127 || c == '\\') {
      static const char hex[] = "0123456789abcdef";
      text += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text.size() > 2000 ? text.substr(0, 2000) + "..." : text;
}

// The same on every platform, unlike std::hash: the streams follow from it.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

class Robustness : public ::testing::TestWithParam<Program> {};

TEST_P(Robustness, EveryAnswerStreamEndsCleanly) {
  const Program& program = GetParam();
  for (std::uint32_t seed = 1; seed <= kStreams; ++seed) {
    std::string answers = Answers(seed * 7919u ^ NameHash(program.name)).Stream(program);
    irt::testing::WorkFolder folder;
    if (program.response_file != nullptr) folder.Put("IRPB.DAT", program.response_file);
    auto run = RunWithin(program.path, answers, kSecondsPerRun, folder.path());
    std::string where = std::string(program.name) + " seed " + std::to_string(seed) +
                        ", answers \"" + Escaped(answers) + "\"";
    ASSERT_FALSE(run.timed_out) << where;
    ASSERT_EQ(run.errors, "") << where;
    auto lines = Lines(run.output);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string last = lines.empty() ? "" : lines.back();
    bool own_failure = std::find(program.own_failures.begin(), program.own_failures.end(),
                                 last) != program.own_failures.end();
    if (run.status == 1 && own_failure) {
      continue;
    } else if (run.status == 1) {
      ASSERT_TRUE(IsReportLine(last, program.name)) << where << "\nlast line: " << last;
      ASSERT_NE(last.rfind("STOP in", 0), 0u) << where;
    } else {
      ASSERT_EQ(run.status, 0) << where;
      if (program.stops) {
        ASSERT_EQ(last.rfind("STOP in", 0), 0u) << where << "\nlast line: " << last;
        ASSERT_TRUE(IsReportLine(last, program.name)) << where;
      } else {
        ASSERT_FALSE(IsReportLine(last, program.name)) << where << "\nlast line: " << last;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Robustness, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
