#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tests/scripted_terminal.h"
#include "models/graded_item.h"

namespace irt {
namespace {

GradedItem Item(std::vector<float> cpt, float a) {
  GradedItem item(static_cast<int>(cpt.size()) + 1);
  for (int k = 1; k < item.m; ++k) item.cpt(k) = cpt[k - 1];
  item.a = a;
  return item;
}

// The curve at ability t: the deviate c + t a rounded to single precision or
// not, then 1 / (e^-dev + 1), rounded.
float Curve(float c, float a, float t, bool stored) {
  long double dev = (long double)c + (long double)t * a;
  if (stored) dev = (float)dev;
  return (float)(1 / (std::exp(-dev) + 1));
}

// Whatever the parameters, the table is closed by P*(0) = 1, P*(m) = 0 with
// weights 0, each boundary follows its curve, and the categories add to 1.
TEST(GradedItem, BoundaryCurvesAndCategoryProbabilities) {
  struct Case {
    std::vector<float> cpt;
    float a, theta;
  };
  const Case cases[] = {
      {{.8f}, 1.3f, -.5f},
      {{1.5f, -.4f}, .7f, 1},
      {{1.8f, 0, -1.8f}, 1, -3},
      {{1.72f, 0, -1.72f}, .85f, .4f},
      {{-.6f, -.8f, -1.2f}, 1.1f, 2.5f},
      {{.2f, .9f, -.3f}, -.6f, .75f},  // out of order: a negative category
  };
  for (const Case& c : cases) {
    GradedItem item = Item(c.cpt, c.a);
    const int m = item.m;
    GradedScoring s(m);
    AbilityGroupTable groups(1, m);
    groups.theta(1) = c.theta;
    groups.n(1) = 10;
    for (int k = 1; k <= m; ++k) groups.r(1, k) = k;
    BoundaryCurves(s, item, 1, c.theta);
    CategoryProportions(s, groups, 1);
    EXPECT_EQ(s.pstar(0).value(), 1);
    EXPECT_EQ(s.w(0).value(), 0);
    EXPECT_EQ(s.pstar(m).value(), 0);
    EXPECT_EQ(s.w(m).value(), 0);
    double sum = 0;
    for (int k = 1; k < m; ++k) {
      float p = Curve(c.cpt[k - 1], c.a, c.theta, true);
      EXPECT_EQ(s.pstar(k).value(), p) << m << " " << k;
      EXPECT_EQ(s.w(k).value(), (float)((long double)p * (1 - (long double)p)));
    }
    EXPECT_EQ(s.dev.value(), (float)((long double)c.cpt[m - 2] + (long double)c.theta * c.a));
    for (int k = 1; k <= m; ++k) {
      sum += s.pk(k).value();
      EXPECT_EQ(s.pobs(k).value(), (float)k / 10);
    }
    EXPECT_NEAR(sum, 1, 1e-7) << m;
  }
}

// The deviate rounded when stored, or carried unrounded into the curve; the
// two differ in the last digit of these cases.
TEST(GradedItem, StoredOrUnroundedDeviate) {
  struct Case {
    float c, a, theta, stored, unrounded;
  };
  const Case cases[] = {
      {1.8f, .85f, 1.7f, .962493062f, .962493002f},
      {0, 1.1f, .5135f, .637573957f, .637574017f},
      {-1.8f, .85f, .5135f, .203668013f, .203667998f},
  };
  for (const Case& c : cases) {
    Single dev;
    EXPECT_EQ(BoundaryCurve(c.c, c.a, c.theta, BoundaryDeviate::Stored, &dev).value(), c.stored);
    EXPECT_EQ(dev.value(), (float)((long double)c.c + (long double)c.theta * c.a));
    EXPECT_EQ(BoundaryCurve(c.c, c.a, c.theta, BoundaryDeviate::Unrounded).value(), c.unrounded);
    EXPECT_EQ(Curve(c.c, c.a, c.theta, true), c.stored);
    EXPECT_EQ(Curve(c.c, c.a, c.theta, false), c.unrounded);
  }
  // A deviate beyond the single-precision range overflows only where it is
  // stored; carried unrounded, its curve is simply 1.
  EXPECT_EQ(BoundaryCurve(3e38f, 3e38f, 1, BoundaryDeviate::Unrounded).value(), 1.f);
  try {
    BoundaryCurve(3e38f, 3e38f, 1, BoundaryDeviate::Stored);
    ADD_FAILURE() << "a stored deviate of 6E+38 must overflow";
  } catch (const ProgramFault& fault) {
    EXPECT_EQ(fault.message, "Overflow");
  }
}

// Seven groups of known ability (those of the calibration program) under the
// start values: the gradient and the expected information summed over the
// groups match their definitions, computed here in double precision from
// the derivatives of the category probabilities.
TEST(GradedItem, ScoringTermsAreTheGradientAndTheExpectedInformation) {
  const float theta[] = {-3, -2, -1, 0, 1, 2, 3};
  const float counts[7][4] = {{691, 242, 61, 6},    {500, 341, 136, 23}, {309, 382, 242, 67},
                              {159, 341, 341, 159}, {67, 242, 382, 309}, {23, 136, 341, 500},
                              {6, 61, 242, 691}};
  const std::vector<float> cpt = {1.5f, .1f, -2};
  const float a = 1.2f;
  GradedItem item = Item(cpt, a);
  AbilityGroupTable groups(7, 4);
  GradedScoring s(4);
  ClearSums(s);
  double fd[4] = {}, im[4][4] = {};
  for (int j = 1; j <= 7; ++j) {
    groups.theta(j) = theta[j - 1];
    groups.n(j) = 1000;
    for (int k = 1; k <= 4; ++k) groups.r(j, k) = counts[j - 1][k - 1];
    BoundaryCurves(s, item, j, groups.theta(j));
    CategoryProportions(s, groups, j);
    InterceptGradientTerms(s, groups, j);
    SlopeGradientTerm(s, groups, j);
    InterceptInformationTerms(s, groups, j);
    SlopeInformationTerms(s, groups, j);

    // dPK(k)/d(parameter): boundary h moves categories h and h + 1.
    double ps[5] = {1, 0, 0, 0, 0}, w[5] = {};
    for (int k = 1; k <= 3; ++k) {
      ps[k] = 1 / (std::exp(-(cpt[k - 1] + theta[j - 1] * a)) + 1.0);
      w[k] = ps[k] * (1 - ps[k]);
    }
    double d[4][4] = {};  // d[parameter][category]
    for (int k = 0; k < 4; ++k) {
      for (int h = 0; h < 3; ++h) d[h][k] = (k == h + 1 ? w[h + 1] : 0) - (k == h ? w[h + 1] : 0);
      d[3][k] = theta[j - 1] * (w[k] - w[k + 1]);
    }
    for (int p = 0; p < 4; ++p) {
      for (int k = 0; k < 4; ++k) {
        double pk = ps[k] - ps[k + 1];
        fd[p] += counts[j - 1][k] * d[p][k] / pk;
        for (int q = 0; q < 4; ++q) im[p][q] += 1000 * d[p][k] * d[q][k] / pk;
      }
    }
  }
  for (int p = 0; p < 4; ++p) {
    EXPECT_NEAR(s.fd(p + 1).value(), fd[p], 1e-5 * (1 + std::fabs(fd[p]))) << p;
    for (int q = 0; q < 4; ++q) {
      EXPECT_NEAR(s.im(p + 1, q + 1).value(), im[p][q], 1e-5 * (1 + std::fabs(im[p][q])))
          << p << "," << q;
      EXPECT_EQ(s.im(p + 1, q + 1).value(), s.im(q + 1, p + 1).value()) << p << "," << q;
    }
  }
  EXPECT_EQ(s.im(1, 3).value(), 0);
  EXPECT_EQ(s.im(3, 1).value(), 0);
  ClearSums(s);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(s.fd(p).value(), 0);
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(s.im(p, q).value(), 0);
  }
}

// The trace of one level: the elements two apart show the TERM1 and TERM2
// of the element before them.
TEST(GradedItem, TraceOfOneLevel) {
  testing::ScriptedTerminal terminal({});
  RunProgram("gradecal", terminal, [](Console& con) {
    GradedItem item = Item({1.8f, 0, -1.8f}, 1);
    AbilityGroupTable groups(1, 4);
    groups.theta(1) = 0;
    groups.n(1) = 1000;
    for (int k = 1; k <= 4; ++k) groups.r(1, k) = std::vector<float>{159, 341, 341, 159}[k - 1];
    GradedScoring s(4);
    ClearSums(s);
    BoundaryCurves(s, item, 1, 0, &con);
    CategoryProportions(s, groups, 1, &con);
    InterceptGradientTerms(s, groups, 1, &con);
    InterceptInformationTerms(s, groups, 1, &con);
  });
  const std::string& out = terminal.output;
  EXPECT_EQ(out.find("BOUNDARY CURVE PSTAR'S\r\n"
                     "CPT( 1 )=  1.8  A=  1  THETA( 1 )=  0 \r\n"
                     "    DEV=  1.8  PSTAR( 1 )=  .8581489  W( 1 )= .1217293 \r\n"),
            0u)
      << out;
  EXPECT_NE(out.find("PK AND P OBSERVED\r\nK=  1  PK=  .1418511  POBS=  .159 \r\n"),
            std::string::npos)
      << out;
  // the TERM1 and TERM2 part of the line of element (r, c)
  auto terms = [&](int r, int c) {
    std::string head = "R=  " + std::to_string(r) + "  C=  " + std::to_string(c) + " TERM1=";
    auto at = out.find(head);
    EXPECT_NE(at, std::string::npos) << head;
    auto end = out.find("MATRIX ELEMENT= ", at);
    return std::make_pair(out.substr(at + head.size(), end - at - head.size()),
                          out.substr(end, out.find("\r\n", end) - end));
  };
  EXPECT_EQ(terms(1, 3).first, terms(1, 2).first);
  EXPECT_EQ(terms(3, 1).first, terms(2, 3).first);
  EXPECT_EQ(terms(1, 3).second, "MATRIX ELEMENT=  0 ");
  EXPECT_EQ(terms(3, 1).second, "MATRIX ELEMENT=  0 ");
  EXPECT_NE(terms(1, 2).second, "MATRIX ELEMENT=  0 ");
}

// The evaluation around an observed category gives the full table's values
// for that category; below category 1 and above category m nothing is
// computed, and the deviates keep what they last received.
TEST(GradedItem, EvaluationAroundAnObservedCategory) {
  GradedItem item = Item({1.2f, .2f, -1.5f}, 1);
  GradedItem other = Item({2.1f, 1.1f, -.7f}, .9f);
  const float theta = .4f;
  GradedScoring s(4);
  AbilityGroupTable groups(1, 4);
  groups.n(1) = 1;
  BoundaryCurves(s, item, 1, theta);
  CategoryProportions(s, groups, 1);
  ObservedCategory v;
  EXPECT_EQ(v.dev_lower.value(), 0);
  EXPECT_EQ(v.dev_upper.value(), 0);
  for (int k = 1; k <= 4; ++k) {
    EvaluateObservedCategory(other, theta, 2, v);  // sets both deviates
    const float lower = v.dev_lower.value(), upper = v.dev_upper.value();
    EvaluateObservedCategory(item, theta, k, v);
    EXPECT_EQ(v.pstar_lower.value(), s.pstar(k - 1).value()) << k;
    EXPECT_EQ(v.w_lower.value(), s.w(k - 1).value()) << k;
    EXPECT_EQ(v.pstar_upper.value(), s.pstar(k).value()) << k;
    EXPECT_EQ(v.w_upper.value(), s.w(k).value()) << k;
    EXPECT_EQ(v.p.value(), s.pk(k).value()) << k;
    if (k == 1) {
      EXPECT_EQ(v.dev_lower.value(), lower);
    } else {
      EXPECT_EQ(v.dev_lower.value(), (float)(item.cpt(k - 1).value() + (long double)theta));
    }
    if (k == 4) {
      EXPECT_EQ(v.dev_upper.value(), upper);
    } else {
      EXPECT_EQ(v.dev_upper.value(), (float)(item.cpt(k).value() + (long double)theta));
    }
  }
  EXPECT_EQ(v.pstar_lower.value(), s.pstar(3).value());
}

}  // namespace
}  // namespace irt
