#include "sampler/gibbs_chain.h"

#include <utility>

#include "models/solve2x2.h"

namespace irt {

GibbsChain::GibbsChain(Single ne, int examinees, int items, ResponseTable u)
    : ne(ne),
      examinees(examinees),
      items(items),
      u(std::move(u)),
      z(examinees, items),
      theta(examinees),
      a(items),
      g(items),
      eta(examinees),
      phi0(examinees),
      pz(examinees),
      examinee_sz(examinees),
      item_stz(items),
      item_sz(items) {}

// Start values: slopes 1, thresholds from the proportion right, abilities 0.
void StartValues(GibbsChain& c) {
  for (int i = 1; i <= c.items; ++i) c.a(i) = 1;
  for (int i = 1; i <= c.items; ++i) {
    Single s = 0;
    for (int j = 1; j <= c.examinees; ++j) s = s + c.u(j, i);
    Single pp = (s + .5f) / (c.ne + 1);
    Single z0;
    NormalQuantile(pp, z0);
    c.g(i) = -z0 * Sqr(Ext(1) + 1);  // one plus the start slope
  }
  for (int j = 1; j <= c.examinees; ++j) c.theta(j) = 0;
}

// An augmented response for every answer: a draw from the normal
// distribution with mean ETA and variance 1, cut at 0 on the side of the
// answer, by its inverse distribution function.
void DrawAugmentedResponses(GibbsChain& c) {
  for (int i = 1; i <= c.items; ++i) {
    // Only the uniform deviates depend on one another, through the
    // generator. The means and the probabilities below 0 are formed for all
    // examinees of the item first, then the deviates are drawn in their
    // order, then the quantiles are taken: each of the first and last passes
    // is a run of independent steps that the processor can overlap.
    for (int j = 1; j <= c.examinees; ++j) {
      c.eta(j) = c.theta(j) * c.a(i) - c.g(i);
      Single neta = -c.eta(j);
      NormalCdf(neta, c.phi0(j));
    }
    for (int j = 1; j <= c.examinees; ++j) {
      Single phi0 = c.phi0(j);
      Single u1;
      c.gen.UniformDeviate(c.seed, u1);
      Single uji = c.u(j, i);
      c.pz(j) = ((1 - uji) * phi0 + (1 - phi0) * uji) * u1 + uji * phi0;
    }
    for (int j = 1; j <= c.examinees; ++j) {
      Single zz;
      NormalQuantile(c.pz(j), zz);
      c.z(j, i) = zz + c.eta(j);
    }
  }
}

// An ability for every examinee from its normal posterior, whose variance is
// the same for all.
void DrawAbilities(GibbsChain& c) {
  Single sa2 = 0;
  for (int i = 1; i <= c.items; ++i) sa2 = sa2 + c.a(i) * c.a(i);
  Single v = 1 / sa2;
  Single vt = 1 / (1 / v + 1 / kAbilityVariance);
  // Each examinee's sum runs over the items in order; the sums of all
  // examinees are formed side by side, item after item, so that they overlap.
  for (int j = 1; j <= c.examinees; ++j) c.examinee_sz(j) = 0;
  for (int i = 1; i <= c.items; ++i) {
    for (int j = 1; j <= c.examinees; ++j) {
      c.examinee_sz(j) = c.examinee_sz(j) + c.a(i) * (c.z(j, i) + c.g(i));
    }
  }
  for (int j = 1; j <= c.examinees; ++j) {
    Single sz = c.examinee_sz(j);
    Single mt = (kAbilityMean / kAbilityVariance + sz) * vt;
    Single e;
    c.gen.NormalDeviate(c.seed, e);
    c.theta(j) = Sqr(vt) * e + mt;
  }
}

// A slope and threshold for every item: the coefficients of the regression
// of its augmented responses on (THETA(J), -1) with error variance 1 and the
// item prior. The posterior covariance and its Cholesky factor serve every
// item.
ItemDraws DrawItemParameters(GibbsChain& c, const std::function<bool()>& give_up) {
  Single x11 = 0, x12 = 0;
  for (int j = 1; j <= c.examinees; ++j) {
    x11 = x11 + c.theta(j) * c.theta(j);
    x12 = x12 + c.theta(j);
  }
  x12 = -x12;
  Single x21 = x12;
  Single x22 = c.ne;
  Single p11 = 1 / Pow(kSlopeSd, 2);
  Single p22 = 1 / Pow(kThresholdSd, 2);
  x11 = x11 + p11;
  x12 = x12 + 0;
  x21 = x21 + 0;
  x22 = x22 + p22;
  Matrix2x2 x{x11, x12, x21, x22};
  Single det = Determinant2x2(x);
  Matrix2x2 cov = Inverse2x2(x, det);
  Single l11 = Sqr(cov.a11);
  Single l21 = cov.a12 / l11;
  Single l12 = 0;
  Single l22 = Sqr(cov.a22 - cov.a12 * cov.a12 / cov.a11);
  // Each item's sums run over the examinees in order; the sums of all items
  // are formed side by side, examinee after examinee, so that they overlap.
  for (int i = 1; i <= c.items; ++i) {
    c.item_stz(i) = 0;
    c.item_sz(i) = 0;
  }
  for (int j = 1; j <= c.examinees; ++j) {
    for (int i = 1; i <= c.items; ++i) {
      c.item_stz(i) = c.item_stz(i) + c.theta(j) * c.z(j, i);
      c.item_sz(i) = c.item_sz(i) + c.z(j, i);
    }
  }
  for (int i = 1; i <= c.items; ++i) {
    Single stz = c.item_stz(i);
    Single sz = -c.item_sz(i);
    Single ma = (p11 * kSlopeMean + stz) * cov.a11 + (p22 * kThresholdMean + sz) * cov.a12;
    Single mg = (p11 * kSlopeMean + stz) * cov.a21 + (p22 * kThresholdMean + sz) * cov.a22;
    for (std::int32_t attempts = 1;; ++attempts) {
      Single e1, e2;
      c.gen.NormalDeviate(c.seed, e1);
      c.gen.NormalDeviate(c.seed, e2);
      c.a(i) = l11 * e1 + l12 * e2 + ma;
      c.g(i) = l21 * e1 + l22 * e2 + mg;
      if (c.a(i) > 0) break;
      if (give_up && give_up()) return {ItemDraws::End::GivenUp, i};
      if (attempts == kMostSlopeAttempts) return {ItemDraws::End::NoPositiveSlope, i};
    }
  }
  return {};
}

}  // namespace irt
