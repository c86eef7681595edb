#include "models/flagged_expectation.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "models/ability_grid.h"

namespace {

using irt::Single;

// Three rows, three items, two points. Row 1 was given items 1 and 2, row 2
// item 1 only, row 3 item 2 only, and no row item 3. The answers left out
// are 1, so that a row or item that is not skipped shows in the counts.
// P of the keyed answer: item 1 .5 and .75, item 2 .25 and .5 at points 1
// and 2; AX = .25, .75; frequencies 4, 8, 2.
struct Fixture {
  irt::FlaggedPatternTable t{3, 3, 2};
  irt::Table2<> u{3, 3};
  std::set<std::pair<int, int>> asked;  // (row, item) pairs whose probability was asked

  Fixture() {
    const float answers[3][3] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const float given[3][3] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int l = 1; l <= 3; ++l) {
      for (int i = 1; i <= 3; ++i) {
        u(l, i) = answers[l - 1][i - 1];
        t.given.v(l, i) = given[l - 1][i - 1];
      }
    }
    t.r(1) = 4;
    t.r(2) = 8;
    t.r(3) = 2;
    t.grid.ax(1) = .25f;
    t.grid.ax(2) = .75f;
    const float p[3][2] = {{.5f, .75f}, {.25f, .5f}, {.5f, .5f}};
    irt::PatternLikelihoods(t, [&](int l, int i, int q) {
      asked.insert({l, i});
      Single pk = p[i - 1][q - 1];
      return u(l, i) == 0 ? Single(1 - pk) : pk;
    });
  }
};

// By hand: LX(1) = (.375, .375), LX(2) = (.5, .25), LX(3) = (.25, .5);
// PB = .375, .3125, .4375.
TEST(FlaggedExpectation, LikelihoodsOverTheAdministeredItemsOnly) {
  Fixture f;
  EXPECT_EQ(f.asked, (std::set<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {3, 2}}));
  const float lx[3][2] = {{.375f, .375f}, {.5f, .25f}, {.25f, .5f}};
  const float pb[3] = {.375f, .3125f, .4375f};
  for (int l = 1; l <= 3; ++l) {
    EXPECT_EQ(f.t.pb(l).value(), pb[l - 1]) << l;
    for (int q = 1; q <= 2; ++q) EXPECT_EQ(f.t.lx(l, q).value(), lx[l - 1][q - 1]) << l << q;
  }
}

// A second pass starts again from LX = 1: the same likelihoods.
TEST(FlaggedExpectation, EachPassStartsFromOne) {
  Fixture f;
  irt::PatternLikelihoods(f.t, [](int, int, int) { return Single(.5f); });
  EXPECT_EQ(f.t.lx(1, 1).value(), .25f);
  EXPECT_EQ(f.t.lx(2, 2).value(), .5f);
  EXPECT_EQ(f.t.pb(3).value(), .5f);
}

// By hand, each term R x LX x AX / PB: item 1 takes rows 1 and 2
// (1 + 3.2 at point 1, 3 + 4.8 at point 2), item 2 rows 1 and 3 (1 + 2/7,
// 3 + 12/7), item 3 nothing. RB takes a term only from a row whose answer
// is 1. Each item's NB adds up to the frequency of the rows given it.
TEST(FlaggedExpectation, CountsOverTheRowsGivenTheItem) {
  Fixture f;
  struct Case {
    int i, q;
    float rb, nb;
  };
  const Case cases[] = {
      {1, 1, 1, 4.2f}, {1, 2, 3, 7.8f}, {2, 1, 2.f / 7, 9.f / 7}, {2, 2, 12.f / 7, 33.f / 7},
      {3, 1, 0, 0},    {3, 2, 0, 0},
  };
  for (const Case& c : cases) {
    irt::ExpectedCount n = irt::ExpectedCountsAt(f.t, c.i, c.q, [&](int l) { return f.u(l, c.i); });
    EXPECT_EQ(n.rb.value(), c.rb) << c.i << "," << c.q;
    EXPECT_EQ(n.nb.value(), c.nb) << c.i << "," << c.q;
  }
}

// The normal weights on the ten points -4.5 to 4.5: they sum to 1, they are
// symmetric about the mean (bit for bit where the grid is), and at mean 0
// and variance 1 they are about .0000160, .000873, .0175, .1295, .3521.
TEST(NormalGridWeights, NormalisedAndCentredOnTheMean) {
  struct Case {
    float mean, variance;
    int centre;  // the point at the mean, or 0 when it falls between 5 and 6
  };
  const Case cases[] = {{0, 1, 0}, {.5f, 1, 6}, {-1.5f, 4, 4}};
  for (const Case& c : cases) {
    irt::AbilityGrid grid(10);
    for (int q = 1; q <= 10; ++q) grid.x(q) = Single(q - 5.5f);
    irt::NormalGridWeights(grid, c.mean, c.variance);
    double sum = 0;
    for (int q = 1; q <= 10; ++q) sum += grid.ax(q).value();
    EXPECT_NEAR(sum, 1, 1e-6) << c.mean;
    for (int d = 1; d <= 4; ++d) {
      int below = c.centre == 0 ? 6 - d : c.centre - d;
      int above = c.centre == 0 ? 5 + d : c.centre + d;
      if (below < 1 || above > 10) continue;
      EXPECT_EQ(grid.ax(below).value(), grid.ax(above).value()) << c.mean << " " << d;
      if (d > 1) {
        EXPECT_LT(grid.ax(below).value(), grid.ax(below + 1).value());
      }
    }
  }
  irt::AbilityGrid grid(10);
  for (int q = 1; q <= 10; ++q) grid.x(q) = Single(q - 5.5f);
  Single sum = irt::NormalGridWeights(grid, 0, 1);
  EXPECT_NEAR(sum.value(), 1, 1e-4);  // the density in steps of 1
  const double stated[5] = {.0000160, .000873, .0175, .1295, .3521};
  for (int q = 1; q <= 5; ++q) EXPECT_NEAR(grid.ax(q).value(), stated[q - 1], stated[q - 1] * 2e-3);
}

// A variance of 0 is the division's fault.
TEST(NormalGridWeights, ZeroVarianceIsAFault) {
  irt::AbilityGrid grid(2);
  grid.x(1) = -.5f;
  grid.x(2) = .5f;
  try {
    irt::NormalGridWeights(grid, 0, 0);
    FAIL() << "no fault";
  } catch (const irt::ProgramFault& fault) {
    EXPECT_EQ(fault.message, "Division by zero");
  }
}

}  // namespace
