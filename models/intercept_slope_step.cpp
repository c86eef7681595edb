/*
 * Computes one pair of intercept and slope changes from grouped counts, reporting each usable
 * point through optional callbacks. The sums are checked before solving, first the total weight
 * and then the determinant, and a failed check returns early with its own outcome. The item's
 * parameters are only read, so repeating the step is up to the caller.
 */
#include "models/intercept_slope_step.h"

#include "models/solve2x2.h"

namespace irt {

InterceptSlopeObserver ScoringTrace(Console& con, const ScoringTraceLabels& labels) {
  InterceptSlopeObserver trace;
  // The console is held by reference and the labels are views, so the console and the label text
  // must outlive the observer.
  trace.point = [&con, labels](const ScoringPoint& p) {
    con.print("X(", Single(p.i), ")= ", p.x, tab(17), "PI= ", p.pi, tab(30), labels.phat, p.phat);
    con.print(tab(17), "W= ", p.w, tab(40), "V= ", p.v);
  };
  trace.added = [&con, labels](const ScoringPoint&, const ScoringSums& s) {
    con.print(tab(5), labels.p1, s.p1, tab(25), labels.p2, s.p2, tab(40), labels.p3, s.p3);
    con.print(tab(5), labels.p4, s.p4, tab(25), labels.p5, s.p5, tab(40), labels.p6, s.p6);
    con.print(tab(5), labels.sw, s.sfw, tab(25), labels.swv, s.sfwv, tab(45), labels.swx, s.sfwx);
    con.print(tab(5), labels.swxv, s.sfwxv, tab(25), labels.swx2, s.sfwx2, tab(45), labels.swv2,
              s.sfwv2);
  };
  return trace;
}

InterceptSlopeResult InterceptSlopeStep(int n, const Table<>& x, const Table<>& f,
                                        const Table<>& r, Single intercept, Single slope,
                                        const InterceptSlopeObserver& observer) {
  InterceptSlopeResult result;
  ScoringSums& s = result.sums;
  s.sfw = 0;
  s.sfwv = 0;
  s.sfwv2 = 0;
  s.sfwx = 0;
  s.sfwx2 = 0;
  s.sfwxv = 0;
  for (int i = 1; i <= n; ++i) {
    if (f(i) == 0) continue;
    ScoringPoint p{i, x(i), 0, 0, 0, 0};
    p.pi = r(i) / f(i);
    Single deviate = x(i) * slope + intercept;
    p.phat = 1 / (Exp(-deviate) + 1);
    p.w = (1 - p.phat) * p.phat;
    // The next line divides by w, which shrinks as phat nears 0 or 1: a deviate of 14 gives about
    // 8.3E-07 and is skipped, 13 gives about 2.3E-06 and counts.
    if (p.w < 9E-07f) continue;
    p.v = (p.pi - p.phat) / p.w;
    if (observer.point) observer.point(p);
    s.p1 = f(i) * p.w;
    s.p2 = s.p1 * p.v;
    s.p3 = s.p2 * p.v;
    s.p4 = x(i) * s.p1;
    s.p5 = x(i) * s.p4;
    s.p6 = s.p4 * p.v;
    s.sfw = s.sfw + s.p1;
    s.sfwv = s.sfwv + s.p2;
    s.sfwx = s.sfwx + s.p4;
    s.sfwxv = s.sfwxv + s.p6;
    s.sfwx2 = s.sfwx2 + s.p5;
    s.sfwv2 = s.sfwv2 + s.p3;
    if (observer.added) observer.added(p, s);
  }
  using Outcome = InterceptSlopeResult::Outcome;
  // If every point was skipped, sfw is still 0 and the step ends before the denominator or either
  // change is assigned.
  if (!(s.sfw > 0)) {
    result.outcome = Outcome::WeightFailure;
    return result;
  }
  const Matrix2x2 normal{s.sfw, s.sfwx, s.sfwx, s.sfwx2};  // the normal equations' matrix
  result.denominator = Determinant2x2(normal);
  // Points that all lie at one ability cannot separate intercept from slope; their matrix is
  // singular and ends here.
  if (!(result.denominator > 9.9E-05f)) {
    result.outcome = Outcome::DeterminantFailure;
    return result;
  }
  // the normal equations SFW dc + SFWX ds = SFWV, SFWX dc + SFWX2 ds = SFWXV
  Solution2x2 change = Solve2x2(normal, result.denominator, s.sfwv, s.sfwxv);
  result.intercept_change = change.x1;
  result.slope_change = change.x2;
  result.outcome = Outcome::Changes;
  return result;
}

}  // namespace irt
