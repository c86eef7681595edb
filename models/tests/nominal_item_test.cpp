#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "console/tests/transcript.h"
#include "models/nominal_item.h"

namespace {

using irt::Console;
using irt::NominalItem;
using irt::Single;
using irt::testing::Lines;
using irt::testing::ScriptedTerminal;
using irt::testing::StartsWith;

NominalItem Item(float c1, float a1, float c2, float a2, float c3, float a3) {
  NominalItem item;
  item.c(1) = c1;
  item.a(1) = a1;
  item.c(2) = c2;
  item.a(2) = a2;
  item.c(3) = c3;
  item.a(3) = a3;
  return item;
}

// Runs `body` as a program on a terminal without answers; returns its
// output and exit status.
struct Ran {
  std::string output;
  int status;
};
template <class Body>
Ran RunBody(Body body) {
  ScriptedTerminal terminal({});
  int status = irt::RunProgram("nomcal", terminal, body);
  return {terminal.output, status};
}

// The probabilities are the exponentials over their sum; shifting all three
// intercepts or all three slopes by one constant changes none of them, so
// the contrasts alone fix them.
TEST(MultivariateLogistic, ProbabilitiesDependOnTheContrastsAlone) {
  struct Case {
    NominalItem item;
    float theta;
  };
  const Case cases[] = {
      {Item(-.8f, -.3f, .35f, -.6f, .45f, .9f), -3},
      {Item(-.8f + 1, -.3f, .35f + 1, -.6f, .45f + 1, .9f), -3},
      {Item(-.8f, -.3f - .5f, .35f, -.6f - .5f, .45f, .9f - .5f), -3},
  };
  std::vector<std::vector<double>> p;
  RunBody([&](Console& con) {
    for (const Case& c : cases) {
      irt::NominalProbabilities v = irt::MultivariateLogistic(con, c.item, c.theta, false);
      p.push_back({v.p(1).value(), v.p(2).value(), v.p(3).value()});
    }
  });
  ASSERT_EQ(p.size(), 3u);
  // By hand at THETA = -3: deviates .1, 2.15, -2.25.
  double e1 = std::exp(.1), e2 = std::exp(2.15), e3 = std::exp(-2.25), d = e1 + e2 + e3;
  for (const auto& row : p) {
    EXPECT_NEAR(row[0], e1 / d, 1e-6);
    EXPECT_NEAR(row[1], e2 / d, 1e-6);
    EXPECT_NEAR(row[2], e3 / d, 1e-6);
    EXPECT_NEAR(row[0] + row[1] + row[2], 1, 1e-6);
  }
}

// The trace: the running sum D after each exponential (the first line shows
// D equal to EZ(1)), then the three probabilities.
TEST(MultivariateLogistic, TraceShowsTheRunningSum) {
  Ran ran = RunBody([](Console& con) {
    irt::MultivariateLogistic(con, Item(0, 1, 0, 0, 0, -1), 0, true);
  });
  EXPECT_EQ(ran.output, irt::testing::Crlf({
                            "EVALUATE MULTIVARIATE LOGISTIC FUNCTION",
                            "    CPT=  0  A=  1  THETA=  0 ",
                            "    Z( 1 )=  0 EZ=  1 D= 1 ",
                            "    CPT=  0  A=  0  THETA=  0 ",
                            "    Z( 2 )=  0 EZ=  1 D= 2 ",
                            "    CPT=  0  A= -1  THETA=  0 ",
                            "    Z( 3 )=  0 EZ=  1 D= 3 ",
                            "         P( 1 )=  .3333333 ",
                            "         P( 2 )=  .3333333 ",
                            "         P( 3 )=  .3333333 ",
                        }));
}

// A deviate whose exponential passes the single-precision range ends the
// run with "Overflow"; a very negative one gives its category probability 0
// without an error.
TEST(MultivariateLogistic, ExtremeDeviates) {
  Ran big = RunBody([](Console& con) {
    irt::MultivariateLogistic(con, Item(100, 0, 0, 0, 0, 0), 0, false);
    con.print("NOT REACHED");
  });
  EXPECT_TRUE(StartsWith(big.output, "\r\nOverflow in module NOMCAL   at address ")) << big.output;
  EXPECT_EQ(big.output.find("NOT REACHED"), std::string::npos);
  EXPECT_EQ(big.status, 1);

  std::vector<float> p;
  Ran small = RunBody([&](Console& con) {
    irt::NominalProbabilities v =
        irt::MultivariateLogistic(con, Item(-200, 0, 0, 0, 0, 0), 0, false);
    p = {v.ez(1).value(), v.p(1).value(), v.p(2).value(), v.p(3).value()};
  });
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(p, (std::vector<float>{0, 0, .5f, .5f}));
}

// The contrast lines: the calibration layout numbers the contrasts, the
// scoring layout shows the item's number in both places of both lines.
TEST(ContrastParameters, TheTwoLayouts) {
  struct Case {
    irt::ContrastTrace trace;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{true, 0}, {"CP( 1 )= -1.15  A(I 1 )= .3 ", "CP( 2 )= -1.25  A(I 2 )=-1.2 "}},
      {{true, 2}, {"CP( 2 )= -1.15  A( 2 )= .3 ", "CP( 2 )= -1.25  A( 2 )=-1.2 "}},
      {{false, 2}, {}},
  };
  for (const Case& c : cases) {
    irt::ContrastParameters cn;
    Ran ran = RunBody([&](Console& con) {
      cn = irt::FormContrastParameters(con, Item(-.8f, -.3f, .35f, -.6f, .45f, .9f), c.trace);
    });
    EXPECT_EQ(Lines(ran.output), c.lines) << c.trace.item;
    EXPECT_FLOAT_EQ(cn.cp(1).value(), -1.15f);
    EXPECT_FLOAT_EQ(cn.cp(2).value(), -1.25f);
    EXPECT_FLOAT_EQ(cn.ap(1).value(), .3f);
    EXPECT_FLOAT_EQ(cn.ap(2).value(), -1.2f);
  }
}

// Back from contrasts: intercepts and slopes that sum to zero and have the
// same contrasts, whatever the sums of the values the contrasts came from.
TEST(ParametersFromContrasts, ZeroSumsWithTheSameContrasts) {
  const NominalItem items[] = {
      Item(-.8f, -.3f, .35f, -.6f, .45f, .9f),
      Item(1, 2, 3, 4, 5, 6),
      Item(.25f, -.8f, .5f, 1, -.75f, -.2f),
  };
  for (const NominalItem& start : items) {
    irt::ContrastParameters cn;
    NominalItem back;
    RunBody([&](Console& con) {
      cn = irt::FormContrastParameters(con, start, {});
      irt::ParametersFromContrasts(cn, back);
    });
    double csum = 0, asum = 0;
    for (int k = 1; k <= 3; ++k) {
      csum += back.c(k).value();
      asum += back.a(k).value();
    }
    EXPECT_NEAR(csum, 0, 1e-6);
    EXPECT_NEAR(asum, 0, 1e-6);
    for (int h = 1; h <= 2; ++h) {
      EXPECT_NEAR(back.c(1).value() - back.c(h + 1).value(), cn.cp(h).value(), 1e-6);
      EXPECT_NEAR(back.a(1).value() - back.a(h + 1).value(), cn.ap(h).value(), 1e-6);
    }
  }
}

// The scoring loop ends as soon as every change of a cycle is at most .05
// (equal counts as converged); the limit message follows only a fifth cycle
// that does not converge.
TEST(NominalScoringLoop, ConvergenceAndTheLimit) {
  const float above = std::nextafter(.05f, 1.0f);
  struct Case {
    const char* name;
    std::vector<std::vector<float>> changes;  // per cycle
    int cycles;
    bool limit_message;
  };
  const Case cases[] = {
      {"ExactlyTolerance", {{.05f}}, 1, false},
      {"ExactlyMinusTolerance", {{-.05f}}, 1, false},
      {"EveryChangeCounts", {{.01f, -.06f, 0, .02f}, {.05f, -.05f, .05f, 0}}, 2, false},
      {"ConvergesInTheFifth", {{1}, {1}, {1}, {1}, {.05f}}, 5, false},
      {"FifthAboveTolerance", {{1}, {1}, {1}, {1}, {above}}, 5, true},
      {"FifthNegativeAbove", {{1}, {1}, {1}, {1}, {0, -.06f}}, 5, true},
  };
  for (const Case& c : cases) {
    int run = 0;
    Ran ran = RunBody([&](Console& con) {
      irt::NominalScoringLoop(con, 5, [&]() {
        std::vector<Single> out;
        for (float x : c.changes.at(run)) out.push_back(x);
        ++run;
        return out;
      });
      con.print("FINAL");
    });
    EXPECT_EQ(run, c.cycles) << c.name;
    std::vector<std::string> expected;
    for (int it = 1; it <= c.cycles; ++it) {
      expected.push_back("");
      expected.push_back("MLE ITERATION  " + std::to_string(it) + " ");
    }
    if (c.limit_message) expected.push_back("REACHED MAXIMUM ITERATIONS");
    expected.push_back("FINAL");
    EXPECT_EQ(Lines(ran.output), expected) << c.name;
  }
}

}  // namespace
