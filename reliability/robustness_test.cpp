// Every program ends cleanly whatever is typed or piped in: a few hundred
// seeded random answer streams per program (and, for a program that reads a
// response file, a file that is sometimes spoilt or missing), each run
// bounded in time. A run ends with exit status 0 (its normal end or the stop
// report) or 1 (an error report, or the program's own message for answers it
// cannot work with, as its last line), writes nothing to standard error,
// never hangs, and leaves every file it has written complete. A failure
// names the seed and the answers, so that the run can be repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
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
  Size,    // a number of examinees or items: mostly one that a table can have
  Title,   // a text kept as it is typed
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

// chaincal's own messages: counts it cannot work with, and a spoilt
// response file's answer that is not 0 or 1 (of at most eight examinees by
// eight items).
std::vector<std::string> ChaincalFailures() {
  std::vector<std::string> failures = {"THE NUMBER OF EXAMINEES MUST NOT BE NEGATIVE",
                                       "THE NUMBER OF ITEMS MUST BE AT LEAST 1"};
  for (int j = 1; j <= 8; ++j) {
    for (int i = 1; i <= 8; ++i) {
      failures.push_back("THE ANSWER OF EXAMINEE " + std::to_string(j) + " TO ITEM " +
                         std::to_string(i) + " IS NOT 0 OR 1");
    }
  }
  return failures;
}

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
    {"chaincal", PROGRAM_CHAINCAL, {Title, Size, Size, Choice, Count, Count, Count}, false,
     // eight examinees by eight items, the most that the counts can ask for
     "0 1 1 0 1 0 0 1\r\n1 1 0 1 0 0 1 1\r\n0 0 0 1 1 1 0 1\r\n1 0 1 1 0 1 1 0\r\n"
     "1 1 1 0 0 0 1 0\r\n0 1 0 0 1 1 1 1\r\n1 0 0 1 1 0 0 0\r\n0 0 1 0 0 1 1 1\r\n",
     -kLargestCount,
     ChaincalFailures()},
    {"gradecal", PROGRAM_GRADECAL, {YesNo, YesNo}, false},
    {"gradabil", PROGRAM_GRADABIL, {YesNo, YesNo}, false},
    {"nomcal", PROGRAM_NOMCAL, {YesNo, YesNo}, false},
    {"nomabil", PROGRAM_NOMABIL, {YesNo, YesNo}, false},
    {"grpfive", PROGRAM_GRPFIVE, {YesNo}, false},
    {"grpfour", PROGRAM_GRPFOUR, {YesNo}, false},
    {"blendcal", PROGRAM_BLENDCAL, {YesNo}, false},
};

constexpr int kStreams = 300;
constexpr double kSecondsPerRun = 10;

// The answers of one stream, drawn from a seeded generator.
class Answers {
 public:
  explicit Answers(std::uint32_t seed) : random_(seed) {}

  // The response file as given, or cut short, with one byte spoilt, or not
  // there at all (nullopt).
  std::optional<std::string> ResponseFile(const std::string& file) {
    static const std::string spoilt[] = {"x",  "1E39", "",   ",",  std::string(1, '\0'), "2",
                                         "-1", ".5",   "&H1", "1!", "\"",                  "\x1a"};
    std::string text = file;
    switch (Below(8)) {
      case 0: return std::nullopt;
      case 1: text.resize(Below(static_cast<std::uint32_t>(text.size()))); break;
      case 2: text.replace(Below(static_cast<std::uint32_t>(text.size())), 1, Pick(spoilt)); break;
      default: break;
    }
    return text;
  }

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
      // a cut line is a line too: no count of its own may grow from it
      std::size_t start = stream.find_last_of('\n') + 1;  // 0 when there is none
      if (!Allowed(stream.substr(start), program.lowest)) stream.resize(start);
    }
    return stream;
  }

 private:
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : random_() % n; }
  template <class T, std::size_t N>
  const T& Pick(const T (&texts)[N]) {
    return texts[Below(N)];
  }

  // One answer line: two times in three one that fits the question, else
  // anything.
  std::string Line(Answer kind, float lowest) {
    for (;;) {
      std::string line = Below(3) != 0 ? Fitting(kind) : Anything();
      if (Allowed(line, lowest)) return line;
    }
  }

  // Whether a line may reach the program: it is no number, or one within
  // the limits.
  static bool Allowed(const std::string& line, float lowest) {
    float value;
    return irt::ParseNumber(line, value) != irt::Parsed::Ok ||
           (value <= kLargestCount && value >= lowest);
  }

  std::string Fitting(Answer kind) {
    static const char* const yes_no[] = {"Y", "y", "N", "n", "YES", "yes", "no", " Y", "Y  ",
                                         "\tY", "\"Y\"", "\" Y\"", "Yy"};
    static const char* const counts[] = {"0",   "1",    "2",     "3",  "5",   "-1",   "-3",
                                         "2.5", ".5D1", "1E0",   "&H3", "&O7", "4!",   "3#",
                                         "2%",  "6&",   "1 0",   "+2", "1e-30", "-1E30", "0.49"};
    static const char* const sizes[] = {"1", "2", "3", "4", "5", "8", "&H3", "2!", "6#", "7%",
                                        "1E0", "0", "-1", "2.5", ".9"};
    static const char* const titles[] = {"RUN 1", "", "\"A, B\"", "T", "  TWO  WORDS",
                                         "\"unended", "A,B"};
    switch (kind) {
      case YesNo: return Pick(yes_no);
      case Count: return Pick(counts);
      case Choice: return Number();
      case Size: return Pick(sizes);
      case Title: return Below(5) == 0 ? std::string(60 + Below(40), 'T') : Pick(titles);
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
    Answers draw(seed * 7919u ^ NameHash(program.name));
    std::string answers = draw.Stream(program);
    irt::testing::WorkFolder folder;
    std::optional<std::string> responses;
    if (program.response_file != nullptr) {
      responses = draw.ResponseFile(program.response_file);
      if (responses) folder.Put("IRPB.DAT", *responses);
    }
    auto run = RunWithin(program.path, answers, kSecondsPerRun, folder.path());
    std::string where = std::string(program.name) + " seed " + std::to_string(seed) +
                        ", answers \"" + Escaped(answers) + "\"";
    if (program.response_file != nullptr) {
      where += responses ? ", response file \"" + Escaped(*responses) + "\"" : ", no response file";
    }
    ASSERT_FALSE(run.timed_out) << where;
    ASSERT_EQ(run.errors, "") << where;
    // every file written is complete, however the run ended
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      std::string name = file.path().filename();
      if (name == "IRPB.DAT") continue;
      std::string text = folder.Contents(name);
      EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << where << "\n" << name << " ends \""
          << Escaped(text.substr(text.size() - std::min<std::size_t>(text.size(), 80))) << "\"";
    }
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

#ifdef VALGRIND
// Uninitialised values are beyond the sanitizers: each program runs once
// under valgrind's memcheck, with its first answers yes and small counts. The
// test is compiled only into a build without sanitizers that found valgrind
// when it was configured, so that no other build lists it as not run.
TEST_P(Robustness, NoUndefinedValueUnderMemcheck) {
  const Program& program = GetParam();
  std::string answers;
  for (Answer kind : program.questions) {
    switch (kind) {
      case YesNo: answers += "Y\n"; break;
      case Count:
      case Choice: answers += "3\n"; break;
      case Size: answers += "4\n"; break;
      case Title: answers += "T\n"; break;
    }
  }
  irt::testing::WorkFolder folder;
  if (program.response_file != nullptr) folder.Put("IRPB.DAT", program.response_file);
  auto run = RunWithin({VALGRIND, "-q", "--error-exitcode=99", program.path}, answers, 300,
                       folder.path());
  EXPECT_FALSE(run.timed_out);
  EXPECT_NE(run.status, 99);
  EXPECT_EQ(run.errors, "");
}
#endif

// Every program of the build has its row in the table.
TEST(RobustnessTable, HoldsEveryProgram) {
  std::istringstream built(PROGRAM_NAMES);
  std::string name;
  while (built >> name) {
    EXPECT_TRUE(std::any_of(std::begin(kPrograms), std::end(kPrograms),
                            [&](const Program& p) { return p.name == name; }))
        << name << " has no row in the table of programs";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Robustness, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
