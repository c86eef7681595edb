#include "multigroup/two_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/builtin_data.h"
#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "multigroup/tests/two_group_reference.h"

namespace {

using irt::testing::Fields;
using irt::testing::Find;
using irt::testing::Lines;
using irt::testing::RunLines;
using irt::testing::StartsWith;
using Text = std::vector<std::string>;

struct Program {
  const char* name;
  const char* path;
  int items;
};
const Program kPrograms[] = {{"grpfive", PROGRAM_GRPFIVE, 5}, {"grpfour", PROGRAM_GRPFOUR, 4}};

std::size_t Count(const Text& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return StartsWith(l, prefix); });
}

// The lines of cycle n from its banner up to the empty line before the next
// banner (or to the end).
Text Cycle(const Text& lines, int n) {
  auto begin = std::find(lines.begin(), lines.end(), "CYCLE=  " + std::to_string(n) + " ");
  auto end = std::find(begin + 1, lines.end(), "CYCLE=  " + std::to_string(n + 1) + " ");
  if (end != lines.end()) --end;
  return Text(begin, end);
}

// The whole redirected transcript, traced and untraced, byte for byte
// against the separate computation of the procedure (with CR LF there as
// LF); the run ends after the fit total with exit status 0.
TEST(TwoGroup, WholeTranscriptAgreesWithTheSeparateComputation) {
  for (const Program& p : kPrograms) {
    for (bool traced : {false, true}) {
      auto t = irt::testing::Run(p.path, traced ? "Y\n" : "N\n");
      EXPECT_EQ(t.status, 0);
      std::string expected;
      for (char c : TwoGroupReference(p.items, traced)) {
        expected += c == '\n' ? "\r\n" : std::string(1, c);
      }
      if (t.output == expected) continue;
      auto got = Lines(t.output), want = Lines(expected);
      std::size_t n = 0;
      while (n < got.size() && n < want.size() && got[n] == want[n]) ++n;
      ADD_FAILURE() << p.name << (traced ? " traced" : "") << ", line " << n + 1 << ": \""
                    << (n < got.size() ? got[n] : "(end)") << "\", not \""
                    << (n < want.size() ? want[n] : "(end)") << "\"";
    }
  }
}

// Cycle 1 and the fit report as the untraced run writes them: item 1 near
// 1.44, 1.05, -1.37 and the mean of group 1 near .097 in both programs; the
// fit totals near 23.5 and 41.1.
TEST(TwoGroup, FirstCycleAndFitTotal) {
  const Text grpfive_cycle1{"CYCLE=  1 ",
                            "",
                            "         I   ZETA(I) LAMBDA(I)      B(I)",
                            "   1.00000   1.44270   1.05081  -1.37294",
                            "   2.00000   0.47585   1.13293  -0.42001",
                            "   3.00000  -1.17952   1.12189   1.05137",
                            "   4.00000   0.44687   1.18825  -0.37607",
                            "   5.00000  -0.32152   1.11479   0.28841",
                            "",
                            "    MUH(1)",
                            "   0.09728",
                            "",
                            "      N(1)",
                            " 374.00000"};
  const Text grpfour_cycle1{"CYCLE=  1 ",
                            "",
                            "         I   ZETA(I) LAMBDA(I)      B(I)",
                            "   1.00000   1.44270   1.05081  -1.37294",
                            "   2.00000   0.47585   1.13293  -0.42001",
                            "   3.00000  -1.17952   1.12189   1.05137",
                            "   4.00000   0.00203   1.12861  -0.00180",
                            "",
                            "    MUH(1)",
                            "   0.09728",
                            "",
                            "      N(1)",
                            " 374.00000"};
  struct Case {
    const Program& program;
    const Text& cycle1;
    Text end;
  };
  const Case cases[] = {
      {kPrograms[0],
       grpfive_cycle1,
       {"         G    GOF(G)", "   1.00000  15.39481", "   2.00000   8.07150", "",
        "LIKELIHOOD-RATIO GOODNESS-OF-FIT=    23.46631"}},
      {kPrograms[1],
       grpfour_cycle1,
       {"         G    GOF(G)", "   1.00000  23.15011", "   2.00000  17.96962", "",
        "LIKELIHOOD-RATIO GOODNESS-OF-FIT=    41.11972"}},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(c.program.path, "N\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "TRACE ALL? Y/N ? N");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(Cycle(lines, 1), c.cycle1) << c.program.name;
    EXPECT_EQ(Text(lines.end() - c.end.size(), lines.end()), c.end) << c.program.name;
  }
}

// Only "Y" and "y" trace; a line with a second item is asked again. Every
// run has 25 cycles, and untraced each is its banner, its items and the
// group-1 mean and size, 374 every time (the fit report follows cycle 25).
TEST(TwoGroup, DialogueAndCycles) {
  struct Case {
    const char* answers;
    bool traced;
  };
  const Case cases[] = {{"Y\n", true},    {"y\n", true},   {"N\n", false},    {"\n", false},
                        {"YES\n", false}, {"Yy\n", false}, {"Y,N\nY\n", true}};
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      auto lines = RunLines(p.path, c.answers);
      EXPECT_EQ(Count(lines, "CYCLE= "), 25u) << p.name << " " << c.answers;
      EXPECT_EQ(Count(lines, "         G         Q    X(G,Q)   AX(G,Q)") == 25, c.traced)
          << p.name << " " << c.answers;
      EXPECT_EQ(Count(lines, "Redo from start"),
                std::string(c.answers).find(',') != std::string::npos ? 1u : 0u);
      if (c.traced) continue;
      for (int n = 1; n <= 25; ++n) {
        Text cycle = Cycle(lines, n);
        ASSERT_GE(cycle.size(), 9u + p.items) << p.name << " cycle " << n;
        if (n < 25) {
          EXPECT_EQ(cycle.size(), 9u + p.items) << p.name << " cycle " << n;
        }
        EXPECT_EQ(cycle[8 + p.items], " 374.00000");
      }
    }
  }
}

// The trace of cycle 1: both groups' weights are the standard normal ones;
// pattern 1's probabilities are printed for the items it was given, in item
// order (grpfive: items 1, 2, 3, 5 in group 1 and 1 to 4 in group 2); the
// counts of an item in a group that never took it are all 0.
TEST(TwoGroup, TraceOfTheFirstCycle) {
  struct Case {
    const Program& program;
    std::vector<int> items1, items2;  // items printed for pattern 1 of each group
    std::vector<int> zero1, zero2;    // items whose counts are 0 in each group
  };
  const Case cases[] = {{kPrograms[0], {1, 2, 3, 5}, {1, 2, 3, 4}, {4}, {5}},
                        {kPrograms[1], {1, 2, 3, 4}, {1, 2, 3, 4}, {}, {}}};
  for (const Case& c : cases) {
    auto lines = Cycle(RunLines(c.program.path, "Y\n"), 1);
    const std::size_t weights = Find(lines, {"", "         G         Q    X(G,Q)   AX(G,Q)"});
    ASSERT_LT(weights, lines.size());
    const char* ax[5] = {"   0.00002", "   0.00087", "   0.01753", "   0.12952", "   0.35207"};
    for (int g = 0; g < 2; ++g) {
      for (int q = 0; q < 10; ++q) {
        EXPECT_EQ(lines[weights + 2 + 10 * g + q].substr(30), ax[q < 5 ? q : 9 - q]);
      }
    }
    const std::size_t probabilities = weights + 22;
    ASSERT_EQ(lines[probabilities + 1], "         G         I         K      P(I)");
    std::size_t row = probabilities + 2;
    for (int g = 1; g <= 2; ++g) {
      for (int i : g == 1 ? c.items1 : c.items2) {
        for (int q = 1; q <= 10; ++q, ++row) {
          auto f = Fields(lines[row], 10);
          ASSERT_EQ(f.size(), 4u) << lines[row];
          EXPECT_EQ(f[0], g);
          EXPECT_EQ(f[1], i);
          EXPECT_EQ(f[2], q);
          // 1 / (1 + EXP(-X)) at the start values 0 and 1
          EXPECT_NEAR(f[3], 1 / (1 + std::exp(-(q - 5.5))), 6e-6);
        }
      }
    }
    EXPECT_EQ(lines[row], "");
    EXPECT_EQ(lines[row + 1], "         G         L   PB(G,L)");
    for (int g = 1; g <= 2; ++g) {
      for (int i : g == 1 ? c.zero1 : c.zero2) {
        Text zeros{"", "         G         I         Q RB(G,I,Q) NB(G,I,Q)"};
        for (int q = 1; q <= 10; ++q) {
          char buffer[64];
          std::snprintf(buffer, sizeof buffer, "%10.5f%10.5f%10.5f   0.00000   0.00000", double(g),
                        double(i), double(q));
          zeros.push_back(buffer);
        }
        EXPECT_LT(Find(lines, zeros), lines.size())
            << c.program.name << " group " << g << " item " << i;
      }
    }
  }
}

// The fit report: each group's table lists all 16 patterns with SN(G) and
// the expected frequency SN*PB; GOF(G) is 2 sum r ln(r / SN*PB) over the
// patterns with r > 0 (pattern 8 of group 1 has r = 0), here from the
// printed fields, and the total is their sum.
TEST(TwoGroup, FitReport) {
  for (const Program& p : kPrograms) {
    auto lines = RunLines(p.path, "N\n");
    const std::size_t table =
        Find(lines, {"", "         G         L    R(G,L)     SN(G)   PB(G,L)     SN*PB"});
    ASSERT_LT(table + 40, lines.size());
    double gof[2] = {0, 0};
    for (int g = 0; g < 2; ++g) {
      for (int l = 0; l < 16; ++l) {
        auto f = Fields(lines[table + 2 + 18 * g + l], 10);
        ASSERT_EQ(f.size(), 6u);
        EXPECT_EQ(f[0], g + 1);
        EXPECT_EQ(f[1], l + 1);
        EXPECT_EQ(f[3], g == 0 ? 374 : 285);
        EXPECT_NEAR(f[5], f[3] * f[4], 5e-3);
        if (f[2] > 0) gof[g] += 2 * f[2] * std::log(f[2] / f[5]);
      }
    }
    EXPECT_EQ(Fields(lines[table + 2 + 7], 10)[2], 0) << "pattern 8 of group 1";
    auto g1 = Fields(lines[table + 38], 10);
    auto g2 = Fields(lines[table + 39], 10);
    EXPECT_NEAR(g1[1], gof[0], 2e-3) << p.name;
    EXPECT_NEAR(g2[1], gof[1], 2e-3) << p.name;
    EXPECT_NEAR(irt::testing::ValueAfter(lines.back(), "LIKELIHOOD-RATIO GOODNESS-OF-FIT=  "),
                g1[1] + g2[1], 2e-5);
  }
}

// An item that no row was given leaves its Newton step nothing to solve:
// 0 / 0 ends the run with the arithmetic error report and exit status 1.
TEST(TwoGroup, ItemGivenToNobodyEndsWithTheErrorReport) {
  irt::BuiltInData data{
      "1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0",
      "1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0, 1,0, 0,0",
      "1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0",
      "1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0",
      "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
      "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
      "5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5",
      "5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5",
  };
  irt::testing::ScriptedTerminal terminal({"Y"});
  int status = irt::RunProgram("grpfive", terminal,
                               [&](irt::Console& con) { irt::TwoGroupCalibration(con, data, 2); });
  EXPECT_EQ(status, 1);
  auto lines = Lines(terminal.output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines.back(), "Overflow in module GRPFIVE  at address ")) << lines.back();
  // item 1 was fitted, item 2 failed at its first step
  EXPECT_EQ(lines[lines.size() - 3], "         I        IT   ZETA(I) LAMBDA(I)");
  EXPECT_EQ(Count(lines, "CYCLE= "), 1u);
}

}  // namespace
