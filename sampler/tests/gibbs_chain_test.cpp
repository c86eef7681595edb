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

}  // namespace
}  // namespace irt
