#include <gtest/gtest.h>

#include "sampler/gibbs_chain.h"

namespace irt {
namespace {

// Start thresholds from the proportion right, through the quantile of
// (S + .5) / (NE + 1) and the start slope 1: 60 right of 100, and exactly
// half right, where the quantile's error at .5 shows.
TEST(StartValues, ThresholdsFromTheProportionRight) {
  const int ne = 100;
  ResponseTable u(ne, 2);
  for (int j = 1; j <= ne; ++j) {
    u(j, 1) = j <= 60 ? 1 : 0;
    u(j, 2) = j % 2;
  }
  GibbsChain c(Single(ne), ne, 2, std::move(u));
  StartValues(c);
  EXPECT_NEAR(c.g(1).value(), -.3541, .00005);
  EXPECT_NEAR(c.g(2).value(), -1.53613E-07, .000005E-07);
  EXPECT_EQ(c.a(1).value(), 1.0f);
  EXPECT_EQ(c.theta(ne).value(), 0.0f);
}

// A chain whose augmented responses to its one item run against the
// abilities, so that the slope's posterior lies far below 0 and no draw
// comes out positive.
GibbsChain ReversedChain() {
  const int ne = 100;
  GibbsChain c(Single(ne), ne, 1, ResponseTable(ne, 1));
  for (int j = 1; j <= ne; ++j) {
    c.theta(j) = j % 2 == 0 ? 1 : -1;
    c.z(j, 1) = -10 * c.theta(j);
  }
  c.seed = 123456;
  return c;
}

// The redraw of a slope that is not positive gives up after a million
// attempts, asking before each new one whether to stop; a stop asked for
// wins, even at the last attempt.
TEST(DrawItemParameters, GivesUpAfterAMillionAttemptsOrWhenStopped) {
  GibbsChain c = ReversedChain();
  long asked = 0;
  ItemDraws draws = DrawItemParameters(c, [&asked] {
    ++asked;
    return false;
  });
  EXPECT_EQ(draws.end, ItemDraws::End::NoPositiveSlope);
  EXPECT_EQ(draws.item, 1);
  EXPECT_EQ(asked, 1000000);
  EXPECT_LE(c.a(1).value(), 0.0f);

  GibbsChain stopped = ReversedChain();
  asked = 0;
  draws = DrawItemParameters(stopped, [&asked] { return ++asked == 1000000; });
  EXPECT_EQ(draws.end, ItemDraws::End::GivenUp);
  draws = DrawItemParameters(stopped, [] { return true; });
  EXPECT_EQ(draws.end, ItemDraws::End::GivenUp);
  EXPECT_EQ(draws.item, 1);
}

}  // namespace
}  // namespace irt
