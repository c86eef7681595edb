#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "multigroup/blendcal.h"

namespace {

using irt::testing::Fields;
using irt::testing::Find;
using irt::testing::Lines;

const std::string kQuestion = "TRACE ALL? Y/N ? ";

// The run after its question, with the traces off: 25 cycles of the banner,
// the iteration rows of every item and the item table, from a separate
// computation of the procedure in single-precision stores and extended
// expressions.
std::string TraceOffRun() {
  std::ifstream file(BLENDCAL_TRACE_OFF, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What follows the question's line.
std::string AfterQuestion(const std::string& output) {
  return output.substr(output.find("\r\n") + 2);
}

// The traced run, cut into lines after the question.
const std::vector<std::string>& TracedLines() {
  static const auto lines = Lines(AfterQuestion(irt::testing::Run(PROGRAM_BLENDCAL, "Y\n").output));
  return lines;
}

const std::vector<std::string> kTraceHeadings = {
    "         L         I         K  U(L,I,K)",
    "         Q      X(Q)     AX(Q)",
    "         I         Q      P(I)        PQ",
    "         L     PB(L)",
    "         L         Q   LX(L,Q)",
    "         I         K         Q RB(I,K,Q) NB(I,K,Q)",
};

bool IsTraceHeading(const std::string& line) {
  for (const auto& h : kTraceHeadings) {
    if (line == h) return true;
  }
  return false;
}

// A row of picture fields: blanks, digits, points and signs only.
bool IsRow(const std::string& line) {
  return !line.empty() && line.find_first_not_of(" 0123456789.-") == std::string::npos;
}

// The traced run without its trace tables: each heading, the empty line
// before it and the rows under it.
std::vector<std::string> WithoutTraces(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() && i + 1 < lines.size() && IsTraceHeading(lines[i + 1])) continue;
    if (!IsTraceHeading(lines[i])) {
      kept.push_back(lines[i]);
      continue;
    }
    while (i + 1 < lines.size() && IsRow(lines[i + 1])) ++i;
  }
  return kept;
}

// Every place where `line` stands.
std::vector<std::size_t> Places(const std::vector<std::string>& lines, const std::string& line) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) at.push_back(i);
  }
  return at;
}

// The answers to the one question: only "Y" and "y" trace (leading blanks
// are skipped); the rest of the run is the same whatever else is typed.
struct Answer {
  const char* name;
  const char* input;
  bool traced;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class BlendcalAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(BlendcalAnswer, TracesOnlyOnYes) {
  const Answer& a = GetParam();
  auto t = irt::testing::Run(PROGRAM_BLENDCAL, a.input);
  EXPECT_EQ(t.status, 0);
  ASSERT_TRUE(irt::testing::StartsWith(t.output, kQuestion));
  if (a.traced) {
    EXPECT_EQ(AfterQuestion(t.output), irt::testing::Crlf(TracedLines()));
  } else {
    EXPECT_EQ(AfterQuestion(t.output), TraceOffRun());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BlendcalAnswer,
    ::testing::Values(Answer{"CapitalY", "Y\n", true}, Answer{"SmallY", "y\n", true},
                      Answer{"LeadingBlanks", "  y\n", true}, Answer{"N", "N\n", false},
                      Answer{"Empty", "\n", false}, Answer{"Yes", "yes\n", false},
                      Answer{"CapitalYes", "YES\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blendcal, SecondItemIsRefusedAndAskedAgain) {
  auto lines = Lines(irt::testing::Run(PROGRAM_BLENDCAL, "Y,N\nN\n").output);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], kQuestion + "Y,N");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Redo from start");
  EXPECT_EQ(lines[3], kQuestion + "N");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "CYCLE=  1 ");
}

TEST(Blendcal, EndOfInputAtTheQuestionIsAnErrorReport) {
  auto t = irt::testing::Run(PROGRAM_BLENDCAL, nullptr);
  EXPECT_EQ(t.status, 1);
  auto lines = Lines(t.output);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kQuestion);
  EXPECT_TRUE(irt::testing::StartsWith(lines[1], "Input past end of file in module BLENDCAL at address "))
      << lines[1];
}

// With every grid point at 0 the slope's row of the information is 0 for
// every item. Each item's loop then ends at its first decomposition, after
// the message: no step, no row, no change; the next item follows, and the
// table keeps the start values through all 25 cycles.
TEST(Blendcal, RowOfZerosEndsTheItemsIterationsForTheCycle) {
  std::string answers, flags, frequencies;
  for (int l = 1; l <= 58; ++l) {
    const char* comma = l > 1 ? "," : "";
    answers += comma + std::string("1,2,1,2,3");
    flags += comma + std::string("1,1,1,1,1");
    frequencies += comma + std::string("1");
  }
  irt::testing::ScriptedTerminal terminal({"N"});
  int status = irt::RunProgram("blendcal", terminal, [&](irt::Console& con) {
    irt::BuiltInData data{answers, flags, frequencies, "0,0,0,.693,.693", "0,0,0,-.693,-.693",
                          "1,1,1,1,1", "0,0,0,0,0,0,0,0,0,0"};
    irt::Blendcal(con, data);
  });
  EXPECT_EQ(status, 0);
  std::vector<std::string> expected;
  for (int cycle = 1; cycle <= 25; ++cycle) {
    expected.push_back("");
    expected.push_back("CYCLE=  " + std::to_string(cycle) + " ");
    for (int i = 1; i <= 5; ++i) {
      expected.push_back("");
      expected.push_back(i <= 3 ? "         I        IT ZETA(I,1) LAMBDA(I)"
                                : "         I        IT ZETA(I,1) ZETA(I,2) LAMBDA(I)");
      expected.push_back("Singlular matrix.");
    }
    for (int i = 1; i <= 3; ++i) {
      expected.push_back("");
      expected.push_back("         I ZETA(I,1) LAMBDA(I)    B(I,1)");
      expected.push_back("   " + std::to_string(i) + ".00000   0.00000   1.00000   0.00000");
    }
    for (int i = 4; i <= 5; ++i) {
      expected.push_back("");
      expected.push_back("         I ZETA(I,1) ZETA(I,2) LAMBDA(I)    B(I,1)    B(I,2)");
      expected.push_back("   " + std::to_string(i) +
                         ".00000   0.69300  -0.69300   1.00000  -0.69300   0.69300");
    }
  }
  EXPECT_EQ(Lines(AfterQuestion(terminal.output)), expected);
}

// The stated values of the untraced run: the first cycle's iterations and
// the table after the last cycle.
TEST(Blendcal, FirstCycleIterationsAndFinalTable) {
  auto lines = Lines(TraceOffRun());
  ASSERT_EQ(lines.size(), 877u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "CYCLE=  1 ");
  // Item 1: the intercept's first six steps are held at -0.2.
  const float zeta1[] = {.2f, .4f, .6f, .8f, 1.f, 1.2f};
  for (int it = 0; it < 6; ++it) {
    auto f = Fields(lines[4 + it], 10);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], it + 1);
    EXPECT_NEAR(f[2], zeta1[it], 1e-6);
  }
  EXPECT_NEAR(Fields(lines[4], 10)[3], .842, .0005);
  // The iterations each item of cycle 1 runs: 9, 10 (the cap), 5, 8, 4.
  auto headings2 = Places(lines, "         I        IT ZETA(I,1) LAMBDA(I)");
  auto headings3 = Places(lines, "         I        IT ZETA(I,1) ZETA(I,2) LAMBDA(I)");
  ASSERT_EQ(headings2.size(), 75u);
  ASSERT_EQ(headings3.size(), 50u);
  std::vector<std::size_t> starts = {headings2[0], headings2[1], headings2[2], headings3[0],
                                     headings3[1]};
  const std::size_t first_table = Find(lines, {"", "         I ZETA(I,1) LAMBDA(I)    B(I,1)"});
  starts.push_back(first_table + 1);
  const std::size_t iterations[] = {9, 10, 5, 8, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(starts[i + 1] - starts[i] - 2, iterations[i]) << i + 1;
  // Item 2's last change in cycle 1 is about 0.0105, just above the limit.
  EXPECT_NEAR(Fields(lines[starts[2] - 2], 10)[2] - Fields(lines[starts[2] - 3], 10)[2], .0105,
              .00005);

  // After the 25th cycle, and nothing after it.
  const std::vector<std::string> final_table = {
      "",
      "         I ZETA(I,1) LAMBDA(I)    B(I,1)",
      "   1.00000   2.45782   1.36048  -1.80658",
      "",
      "         I ZETA(I,1) LAMBDA(I)    B(I,1)",
      "   2.00000   2.50898   0.90329  -2.77761",
      "",
      "         I ZETA(I,1) LAMBDA(I)    B(I,1)",
      "   3.00000   1.28163   0.81360  -1.57525",
      "",
      "         I ZETA(I,1) ZETA(I,2) LAMBDA(I)    B(I,1)    B(I,2)",
      "   4.00000   2.80570   0.47615   1.06450  -2.63571  -0.44730",
      "",
      "         I ZETA(I,1) ZETA(I,2) LAMBDA(I)    B(I,1)    B(I,2)",
      "   5.00000   2.25490  -0.50945   1.46552  -1.53863   0.34762",
  };
  EXPECT_LT(Find(lines, {"", "CYCLE=  25 "}), lines.size());
  EXPECT_EQ(Find(lines, final_table), lines.size() - final_table.size());
  const double stated[][5] = {{2.46, 1.36, -1.81}, {2.51, .90, -2.78}, {1.28, .81, -1.58},
                              {2.81, .48, 1.06, -2.64, -.45}, {2.25, -.51, 1.47, -1.54, .35}};
  for (int i = 0; i < 5; ++i) {
    auto f = Fields(final_table[3 * i + 2], 10);
    for (std::size_t v = 1; v < f.size(); ++v) EXPECT_NEAR(f[v], stated[i][v - 1], .005) << i + 1;
  }
}

// Traced, a run is the untraced run with the trace tables set in.
TEST(BlendcalTraces, AreSetIntoTheUntracedRun) {
  EXPECT_EQ(irt::testing::Crlf(WithoutTraces(TracedLines())), TraceOffRun());
}

// The whole traced run, 866638 bytes, against the FNV-1a hash of the same
// separate computation's transcript.
TEST(BlendcalTraces, WholeRunMatchesTheSeparateComputation) {
  const std::string text = irt::testing::Crlf(TracedLines());
  EXPECT_EQ(text.size(), 866638u);
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
  EXPECT_EQ(hash, 0x597aa748116224d9u);
}

TEST(BlendcalTraces, IndicatorsAndGridOnceAtTheStart) {
  const auto& lines = TracedLines();
  ASSERT_GT(lines.size(), 710u);
  EXPECT_EQ(lines[0], kTraceHeadings[0]);  // no empty line before it
  // One row per pattern, item and category; one 1 per pattern and item.
  int ones = 0;
  for (int row = 1; row <= 696; ++row) {
    auto f = Fields(lines[row], 10);
    ASSERT_EQ(f.size(), 4u) << row;
    EXPECT_TRUE(f[3] == 0 || f[3] == 1) << lines[row];
    ones += f[3] == 1;
  }
  EXPECT_EQ(ones, 58 * 5);
  EXPECT_EQ(lines[1], "   1.00000   1.00000   1.00000   1.00000");   // pattern 11111
  EXPECT_EQ(lines[696], "  58.00000   5.00000   3.00000   1.00000");  // pattern 22233
  const std::vector<std::string> grid = {
      "",
      "         Q      X(Q)     AX(Q)",
      "   1.00000  -4.50000   0.00002",
      "   2.00000  -3.50000   0.00087",
      "   3.00000  -2.50000   0.01753",
      "   4.00000  -1.50000   0.12952",
      "   5.00000  -0.50000   0.35207",
      "   6.00000   0.50000   0.35207",
      "   7.00000   1.50000   0.12952",
      "   8.00000   2.50000   0.01753",
      "   9.00000   3.50000   0.00087",
      "  10.00000   4.50000   0.00002",
      "",
      "CYCLE=  1 ",
  };
  EXPECT_EQ(Find(lines, grid), 697u);
  EXPECT_EQ(Places(lines, kTraceHeadings[0]).size(), 1u);
  EXPECT_EQ(Places(lines, kTraceHeadings[1]).size(), 1u);
}

// Each cycle's E-step tables: their sizes, their first rows in cycle 1,
// and the counts' own sums.
TEST(BlendcalTraces, EveryCycleTablesTheEStep) {
  const auto& lines = TracedLines();
  auto probabilities = Places(lines, kTraceHeadings[2]);
  auto patterns = Places(lines, kTraceHeadings[3]);
  auto likelihoods = Places(lines, kTraceHeadings[4]);
  auto counts = Places(lines, kTraceHeadings[5]);
  ASSERT_EQ(probabilities.size(), 25u);
  ASSERT_EQ(patterns.size(), 25u);
  ASSERT_EQ(likelihoods.size(), 25u);
  ASSERT_EQ(counts.size(), 25u * 12u);
  for (int c = 0; c < 25; ++c) {
    // Pattern 1 only: 5 items, 10 points, 12 categories in all; wider rows
    // than their heading.
    EXPECT_EQ(patterns[c] - probabilities[c], 122u);
    EXPECT_EQ(lines[probabilities[c] + 1].size(), 44u);
    EXPECT_EQ(likelihoods[c] - patterns[c], 59u);  // right after the last PB row
    EXPECT_EQ(counts[12 * c] - likelihoods[c], 582u);
  }
  std::size_t p = probabilities[0];
  EXPECT_EQ(lines[p + 1], "   1.000000   1.000000   0.989013   0.989013");
  EXPECT_EQ(lines[p + 2], "   1.000000   1.000000   0.010987   0.989013");
  EXPECT_EQ(lines[patterns[0] + 1], "   1.00000   0.06315");
  EXPECT_EQ(lines[likelihoods[0] + 1], "   1.00000   1.00000   0.92581");
  EXPECT_EQ(lines[counts[0] + 1], "   1.00000   1.00000   1.00000   0.00029   0.00030");
  EXPECT_EQ(lines[counts[0] + 2], "   1.00000   1.00000   2.00000   0.01932   0.02114");

  // Per item and point, NB is the same for every category and the RB of
  // the categories add up to it; per item the NB add up to the 765
  // examinees.
  const int categories[] = {2, 2, 2, 3, 3};
  for (int c : {0, 24}) {
    std::size_t block = 12 * c;
    for (int i = 0; i < 5; ++i) {
      double total = 0;
      for (int q = 1; q <= 10; ++q) {
        double nb = Fields(lines[counts[block] + q], 10)[4];
        double rb = 0;
        for (int k = 0; k < categories[i]; ++k) {
          auto f = Fields(lines[counts[block + k] + q], 10);
          EXPECT_EQ(f[4], nb);
          rb += f[3];
        }
        EXPECT_NEAR(rb, nb, 1e-3);
        total += nb;
      }
      EXPECT_NEAR(total, 765, .005);
      block += categories[i];
    }
  }
}

}  // namespace
