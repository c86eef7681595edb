/*
 * Scores a graded item one ability group at a time through a shared GradedScoring. For each group
 * the boundary curves fill pstar and w, the category proportions derive pk and pobs, and the
 * gradient and information terms then read all four while adding to fd and im. The sums are
 * cleared once before the first group, not between groups. Index m of fd and im belongs to the
 * slope, the lower ones to the intercepts. Evaluating one observed category bypasses this state
 * and fills a separate struct.
 */
#include "models/graded_item.h"

namespace irt {

Single BoundaryCurve(Single intercept, Single slope, Single theta, BoundaryDeviate deviate,
                     Single* dev) {
  Ext exact = intercept + theta * slope;
  // An unrounded deviate is never stored, so it may lie beyond the
  // single-precision range without an overflow.
  if (deviate == BoundaryDeviate::Unrounded) return 1 / (Exp(-exact) + 1);
  // Rounding happens here, so the curve is computed from exactly the value that dev receives.
  Single stored = exact;
  if (dev != nullptr) *dev = stored;
  return 1 / (Exp(-Ext(stored)) + 1);
}

Single CategoryProbability(const Table<>& pstar, int k) { return pstar(k - 1) - pstar(k); }

void ClearSums(GradedScoring& s) {
  for (int k = 1; k <= s.m; ++k) s.fd(k) = 0;
  for (int r = 1; r <= s.m; ++r) {
    for (int c = 1; c <= s.m; ++c) s.im(r, c) = 0;
  }
}

void BoundaryCurves(GradedScoring& s, const GradedItem& item, int j, Single theta, Console* trace,
                    BoundaryDeviate deviate) {
  const int m = s.m;
  if (trace) trace->print("BOUNDARY CURVE PSTAR'S");
  // The fixed ends let the first and last categories use the same difference as the inner ones:
  // with m = 3 and pstar 1, 0.8, 0.3, 0 the categories get 0.2, 0.5 and 0.3.
  s.pstar(0) = 1;
  s.w(0) = 0;
  s.pstar(m) = 0;
  s.w(m) = 0;
  for (int k = 1; k <= m - 1; ++k) {
    s.pstar(k) = BoundaryCurve(item.cpt(k), item.a, theta, deviate, &s.dev);
    s.w(k) = s.pstar(k) * (1 - s.pstar(k));
    if (trace) {
      trace->print("CPT(", Single(k), ")= ", item.cpt(k), " A= ", item.a, " THETA(", Single(j),
                   ")= ", theta);
      trace->print(tab(5), "DEV= ", s.dev, " PSTAR(", Single(k), ")= ", s.pstar(k), " W(",
                   Single(k), ")=", s.w(k));
    }
  }
}

void CategoryProportions(GradedScoring& s, const AbilityGroupTable& groups, int j, Console* trace) {
  const int m = s.m;
  if (trace) trace->print("PK AND P OBSERVED");
  for (int k = 1; k <= m; ++k) {
    s.pk(k) = CategoryProbability(s.pstar, k);
    s.pobs(k) = groups.r(j, k) / groups.n(j);
    if (trace) trace->print("K= ", Single(k), " PK= ", s.pk(k), " POBS= ", s.pobs(k));
  }
}

void InterceptGradientTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                            Console* trace) {
  if (trace) trace->print("INTERCEPT TERMS");
  for (int h = 1; h <= s.m - 1; ++h) {
    // Raising intercept h moves probability from category h to h + 1, hence the opposite signs.
    // Ratios of 0.8 and 1.25 give term1 = 0.45, which pushes the intercept up; a perfect fit gives
    // 0.
    s.term1 = -(s.pobs(h) / s.pk(h)) + s.pobs(h + 1) / s.pk(h + 1);
    s.term2 = groups.n(j) * s.w(h) * s.term1;
    s.fd(h) = s.fd(h) + s.term2;
    if (trace) {
      trace->print("Y= ", Single(h), " TERM1 = ", s.term1, " TERM2= ", s.term2,
                   " FIRST DERIVATIVE = ", s.fd(h));
    }
  }
}

void SlopeGradientTerm(GradedScoring& s, const AbilityGroupTable& groups, int j, Console* trace) {
  const int m = s.m;
  if (trace) trace->print("COMMON SLOPE TERMS");
  s.sumls = 0;
  for (int k = 1; k <= m; ++k) {
    // The change of pk(k) with the slope is this difference times theta; theta is the same for
    // every k, so it waits for term3.
    s.term1 = s.w(k - 1) - s.w(k);
    s.term2 = s.pobs(k) / s.pk(k) * s.term1;
    s.sumls = s.sumls + s.term2;
    if (trace) {
      trace->print("K= ", Single(k), "TERM1= ", s.term1, " TERM2= ", s.term2, " SUMLS= ", s.sumls);
    }
  }
  s.term3 = groups.n(j) * groups.theta(j) * s.sumls;
  s.fd(m) = s.fd(m) + s.term3;
  if (trace) trace->print("TERM3= ", s.term3, " FIRST DERIVATIVE TERM= ", s.fd(m));
}

void InterceptInformationTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                               Console* trace) {
  const Single n = groups.n(j);
  if (trace) trace->print("INTERCEPT TERMS IN INFORMATION MATRIX");
  for (int r = 1; r <= s.m - 1; ++r) {
    for (int c = 1; c <= s.m - 1; ++c) {
      // Boundary c borders only categories c and c + 1, so boundaries two or more apart share no
      // category and their element gains nothing.
      if (c == r) {
        s.term1 = 1 / s.pk(c) + 1 / s.pk(c + 1);
        s.term2 = n * s.w(c) * s.w(c) * s.term1;
        s.im(r, c) = s.im(r, c) + s.term2;
      } else if (c == r + 1 || c == r - 1) {
        // The category between the two boundaries.
        const int q = r > c ? r : c;
        s.term1 = n * s.w(r) * s.w(c);
        s.term2 = -(s.term1 / s.pk(q));
        s.im(r, c) = s.im(r, c) + s.term2;
      }
      if (trace) {
        trace->print("R= ", Single(r), " C= ", Single(c), "TERM1= ", s.term1, " TERM2= ", s.term2,
                     "MATRIX ELEMENT= ", s.im(r, c));
      }
    }
  }
}

void SlopeInformationTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                           Console* trace) {
  const int m = s.m;
  const Single n = groups.n(j);
  const Single theta = groups.theta(j);
  if (trace) trace->print("SLOPE TERMS IN INFORMATION MATRIX");
  for (int c = 1; c <= m; ++c) {
    if (trace) trace->print("R= ", Single(m), " C= ", Single(c));
    if (c < m) {
      // Intercept c lowers pk(c) and raises pk(c + 1) at the same rate w(c), so the two quotients
      // are subtracted. At c = m - 1 the last one reads the fixed w(m) = 0.
      s.term1 = (s.w(c - 1) - s.w(c)) / s.pk(c) - (s.w(c) - s.w(c + 1)) / s.pk(c + 1);
      s.term2 = -(n * s.w(c) * theta * s.term1);
    } else {
      // Here term2 is the running sum over the categories; it takes the factor n x theta squared
      // only after the loop.
      s.term2 = 0;
      for (int k = 1; k <= m; ++k) {
        s.term1 = (s.w(k - 1) - s.w(k)) * (s.w(k - 1) - s.w(k)) / s.pk(k);
        s.term2 = s.term2 + s.term1;
        if (trace) trace->print("K= ", Single(k), "TERM1= ", s.term1, " TERM2= ", s.term2);
      }
      s.term2 = n * theta * theta * s.term2;
    }
    s.im(m, c) = s.im(m, c) + s.term2;
    if (trace) {
      trace->print("TERM1= ", s.term1, " TERM2= ", s.term2, " MATRIX ELEMENT= ", s.im(m, c));
    }
  }
  // This assigns rather than adds, because row m already holds the sum over all groups so far;
  // adding would count earlier groups again.
  for (int c = 1; c <= m; ++c) s.im(c, m) = s.im(m, c);
  if (trace) {
    trace->print("INFORMATION MATRIX");
    for (int r = 1; r <= m; ++r) {
      for (int c = 1; c <= m; ++c) {
        trace->print("R= ", Single(r), " C= ", Single(c), " MATRIX ELEMENT= ", s.im(r, c));
      }
    }
  }
}

void EvaluateObservedCategory(const GradedItem& item, Single theta, int k, ObservedCategory& v) {
  if (k == 1) {
    v.pstar_lower = 1;
    v.w_lower = 0;
  } else {
    v.pstar_lower = BoundaryCurve(item.cpt(k - 1), item.a, theta, BoundaryDeviate::Stored,
                                  &v.dev_lower);
    v.w_lower = (1 - v.pstar_lower) * v.pstar_lower;
  }
  // The intercepts end at m - 1, so the top category has no boundary above it to compute; with 0
  // in its place, p equals pstar_lower.
  if (k == item.m) {
    v.pstar_upper = 0;
    v.w_upper = 0;
  } else {
    v.pstar_upper =
        BoundaryCurve(item.cpt(k), item.a, theta, BoundaryDeviate::Stored, &v.dev_upper);
    v.w_upper = (1 - v.pstar_upper) * v.pstar_upper;
  }
  v.p = v.pstar_lower - v.pstar_upper;
}

}  // namespace irt
