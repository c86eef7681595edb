#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/tests/transcript.h"

namespace {

using irt::testing::ExpectStopReport;
using irt::testing::Find;
using irt::testing::RunLines;
using irt::testing::StartsWith;

const char* const kHeading = "   ITEM  DIFFICULTY        DISCRIMINATION";

// The five rows of the final table.
std::vector<std::string> FinalTable(const std::vector<std::string>& lines) {
  std::size_t at = Find(lines, {kHeading});
  EXPECT_LT(at, lines.size());
  if (at + 6 > lines.size()) return {};
  return {lines.begin() + at + 1, lines.begin() + at + 6};
}

// With every trace off and the float option off, ten cycles print only
// their two banner lines each; the float echo and the settings line stay
// in a redirected transcript, since clearing the screen writes nothing there.
TEST(Bayescal, TenCyclesWithTracesOff) {
  auto lines = RunLines(PROGRAM_BAYESCAL, "N\nN\nN\nN\nN\n10\n");
  std::vector<std::string> expected = {
      "TRACE ALL? Y/N ? N",
      "TRACE L,P? Y/N ? N",
      "TRACE R AND N? Y/N ? N",
      "TRACE BME? Y/N ? N",
      "USE FLOAT OPTION? Y/N ? N",
      "FLOAT OPTION N",
      "ENTER NUMBER OF CYCLES TO DO ? 10",
      " ALL  LP  RN  BME   MAX CYCLES",
      " -1  -1   -1  -1     10 ",
  };
  for (int c = 1; c <= 10; ++c) {
    std::string n = " " + std::to_string(c) + " ";
    expected.insert(expected.end(), {" CYCLE=" + n, " CYCLE= " + n});
  }
  expected.insert(expected.end(), {
      kHeading,
      "     1   -3.296151       .8444275 ",
      "     2   -1.309133       .7641327 ",
      "     3   -.285102        .8677811 ",
      "     4   -1.757084       .7402727 ",
      "     5   -2.849209       .732549 ",
  });
  ASSERT_EQ(lines.size(), expected.size() + 3);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  ExpectStopReport(lines, "BAYESCAL");
}

// The float option over ten cycles moves every item's prior mean to the
// mean log discrimination, which lowers every discrimination.
TEST(Bayescal, TenCyclesWithTheFloatOption) {
  auto lines = RunLines(PROGRAM_BAYESCAL, "N\nN\nN\nN\nY\n10\n");
  EXPECT_EQ(FinalTable(lines), (std::vector<std::string>{
                                   "     1   -3.450626       .7986362 ",
                                   "     2   -1.339901       .7426668 ",
                                   "     3   -.2896886       .8495788 ",
                                   "     4   -1.807065       .7156147 ",
                                   "     5   -2.97053        .6972716 ",
                               }));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OUT OF BOUNDS ERROR"), 0);
}

// The number of scoring steps of each item in the given cycle, from the
// BME result lines.
std::vector<int> StepsInCycle(const std::vector<std::string>& lines, int cycle) {
  std::string banner = " CYCLE=  " + std::to_string(cycle) + " ";
  std::size_t at = Find(lines, {banner});
  std::vector<int> steps(5, 0);
  if (at == lines.size()) return {};
  for (std::size_t i = at + 1; i < lines.size() && !StartsWith(lines[i], " CYCLE=") &&
                               lines[i] != kHeading;
       ++i) {
    if (StartsWith(lines[i], "NIT= ")) {
      ++steps[std::stoi(lines[i].substr(lines[i].find("ITEM=") + 5)) - 1];
    }
  }
  return steps;
}

// The first cycle takes six steps for items 1, 2, 4 and 5 and two for
// item 3, and moves the items to the values it is known to give; in the
// tenth cycle every item converges in one step.
TEST(Bayescal, StepCountsAndFirstCycle) {
  auto one = RunLines(PROGRAM_BAYESCAL, "N\nN\nN\nY\nN\n1\n");
  EXPECT_EQ(StepsInCycle(one, 1), (std::vector<int>{6, 6, 2, 6, 6}));
  const double difficulties[] = {-2.290, -.435, .390, -.778, -1.666};
  const double discriminations[] = {.944, .943, .971, .933, .917};
  auto rows = FinalTable(one);
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(std::stod(rows[i].substr(9, 15)), difficulties[i], .0005) << rows[i];
    EXPECT_NEAR(std::stod(rows[i].substr(24)), discriminations[i], .0005) << rows[i];
  }

  auto ten = RunLines(PROGRAM_BAYESCAL, "N\nN\nN\nY\nN\n10\n");
  EXPECT_EQ(StepsInCycle(ten, 10), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(std::count(ten.begin(), ten.end(), "OUT OF BOUNDS ERROR"), 0);
}

// The trace questions, the float question that is always asked and its
// echo, the settings line, and the cycle limit. Only "Y" and "y" are yes,
// for the float option too: "yes" is echoed as typed and leaves it off, so
// the first cycle's table is that of "N"; with the option on it differs
// from item 2 on (item 1 is stepped while every log discrimination is 0).
TEST(Bayescal, DialogueFloatOptionAndCycleLimit) {
  const std::string all = "TRACE ALL? Y/N ? ";
  const std::string lp = "TRACE L,P? Y/N ? ";
  const std::string rn = "TRACE R AND N? Y/N ? ";
  const std::string bme = "TRACE BME? Y/N ? ";
  const std::string floating = "USE FLOAT OPTION? Y/N ? ";
  const std::string cycles = "ENTER NUMBER OF CYCLES TO DO ? ";
  const std::vector<std::string> fixed_prior = {
      "     1   -2.289881       .9440868 ", "     2   -.4346133       .9428452 ",
      "     3    .3901892       .9713619 ", "     4   -.7777552       .9331672 ",
      "     5   -1.666262       .9172994 "};
  const std::vector<std::string> floating_prior = {
      "     1   -2.289881       .9440868 ", "     2   -.4349839       .9424302 ",
      "     3    .3900299       .9706258 ", "     4   -.7791808       .9319676 ",
      "     5   -1.671765       .9144186 "};
  const std::vector<std::string> start_values(5, "");
  struct Case {
    const char* answers;
    std::vector<std::string> dialogue;  // the questions, the echo, the cycle question
    const char* settings;
    int cycles;
    const std::vector<std::string>* table;
  };
  const Case cases[] = {
      {"y\nN\n0\n", {all + "y", floating + "N", "FLOAT OPTION N", cycles + "0"},
       "  0   0    0   0     0 ", 0, &start_values},
      {"N\nN\nN\nN\nY\n1\n",
       {all + "N", lp + "N", rn + "N", bme + "N", floating + "Y", "FLOAT OPTION Y", cycles + "1"},
       " -1  -1   -1  -1     1 ", 1, &floating_prior},
      {"N\nN\nN\nN\ny\n1\n",
       {all + "N", lp + "N", rn + "N", bme + "N", floating + "y", "FLOAT OPTION y", cycles + "1"},
       " -1  -1   -1  -1     1 ", 1, &floating_prior},
      {"YES\ny\nY\n\nyes\n1\n",
       {all + "YES", lp + "y", rn + "Y", bme, floating + "yes", "FLOAT OPTION yes", cycles + "1"},
       " -1   0    0  -1     1 ", 1, &fixed_prior},
      {"N\nN\nN\nN\nN\n-1\n",
       {all + "N", lp + "N", rn + "N", bme + "N", floating + "N", "FLOAT OPTION N", cycles + "-1"},
       " -1  -1   -1  -1    -1 ", 0, &start_values},
      {"N\nN\nN\nN\nN\n2.5\n",
       {all + "N", lp + "N", rn + "N", bme + "N", floating + "N", "FLOAT OPTION N", cycles + "2.5"},
       " -1  -1   -1  -1     2.5 ", 2, nullptr},
  };
  for (const Case& c : cases) {
    auto lines = RunLines(PROGRAM_BAYESCAL, c.answers);
    std::size_t n = c.dialogue.size();
    ASSERT_GT(lines.size(), n + 2) << c.answers;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.dialogue[i]) << c.answers;
    EXPECT_EQ(lines[n], " ALL  LP  RN  BME   MAX CYCLES") << c.answers;
    EXPECT_EQ(lines[n + 1], c.settings) << c.answers;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return StartsWith(l, " CYCLE="); }),
              2 * c.cycles)
        << c.answers;
    ExpectStopReport(lines, "BAYESCAL");
    if (c.table == &start_values) {
      ASSERT_EQ(lines.size(), n + 2 + 6 + 3) << c.answers;
      EXPECT_EQ(lines[n + 2], kHeading);
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(lines[n + 2 + i], "     " + std::to_string(i) + "    0              1 ");
      }
    } else if (c.table != nullptr) {
      EXPECT_EQ(FinalTable(lines), *c.table) << c.answers;
    }
  }
}

// Fully traced, the E-step writes its lines with this program's labels
// ("P(", "449", "RIK= ", "NK= ") and as many as in any program that shares
// it; a count line whose expected correct answers take fourteen characters
// runs past column 43, so its "NK= " begins a new line. Then the M-step
// trace of the first step of item 1: its node lines, the sums after the
// prior's terms, and the result lines, whose "ALPHA(I)= " shows the log
// discrimination.
TEST(Bayescal, FullyTracedCycle) {
  auto lines = RunLines(PROGRAM_BAYESCAL, "Y\nN\n1\n");
  std::size_t start = Find(lines, {" CYCLE= 1 ", " CYCLE=  1 "});
  std::size_t mstep = Find(lines, {"M-STEP ITERATION=  1  ITEM=  1   Q-NODE=  1 "});
  ASSERT_LT(start, lines.size());
  ASSERT_LT(mstep, lines.size());
  const std::string continued = std::string(42, ' ') + "NK= ";
  std::size_t print_lines = 0;
  for (std::size_t i = start + 2; i < mstep; ++i) {
    if (StartsWith(lines[i], continued)) {
      EXPECT_TRUE(StartsWith(lines[i - 1], "449    X(")) << i;
    } else {
      ++print_lines;
    }
  }
  EXPECT_EQ(print_lines, 7127u);
  const std::vector<std::vector<std::string>> blocks = {
      {"         P( 1 )=  9.551933E-02 "},
      {"449    X( 1 )= -4       RIK=  6.591986E-04 ",
       "                                          NK=  4.662526E-03 "},
      {"446  .3575134            .3591397 ",
       "449    X( 10 )=  4      RIK=  .3575134    NK=  .3591397 ",
       "M-STEP ITERATION=  1  ITEM=  1   Q-NODE=  1 ",
       "    P=  1.798621E-02   W=  1.766271E-02 ",
       "    R-N*P=  5.753374E-04    X-B= -4 ",
       "    P1=  8.235282E-05    P2= -3.294113E-04 ",
       "    P3=  1.317645E-03    P4= -2.30135E-03 ",
       "    L1= -2.30135E-03    L2=  5.753374E-04 ",
       "    L11=  1.317645E-03    L22=  8.235282E-05    L12=L21= -3.294113E-04 ",
       "M-STEP ITERATION=  1  ITEM=  1   Q-NODE=  2 "},
      {"",
       "    EA=  1              EA2=  1 ",
       "AFTER MULTIPLYING BY LOG(A) AND ADDING BAYESIAN TERMS",
       "    L1=  81.78494       L2= -288.8938 ",
       "    L11=  165.6884    L22=  200.4869    L12=L21= -97.27988 ",
       "DETERMINANT=  23754.96 ",
       "NIT=  1       ITEM=  1 ",
       "ALPHA(I)= -.4928127      DA= -.4928127 ",
       "    B(I)= -1.680083      DB= -1.680083 ",
       "M-STEP ITERATION=  2  ITEM=  1   Q-NODE=  1 ",
       "    P=  8.948681E-02   W=  8.147892E-02 ",
       "    R-N*P=  2.419641E-04    X-B= -2.319917 "},
  };
  for (const auto& block : blocks) EXPECT_LT(Find(lines, block), lines.size()) << block[0];
}

}  // namespace
