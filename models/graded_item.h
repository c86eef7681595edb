// The graded response model: an item of m ordered categories 1 to m whose
// m - 1 boundaries share one slope. Boundary k has the curve
// P*(k) = 1 / (EXP(-(intercept k + slope x ability)) + 1), the probability of
// answering above category k; category k has the probability
// P*(k - 1) - P*(k), with P*(0) = 1 and P*(m) = 0.
//
// Here are the curves and categories at one ability, the scoring terms that
// one group of examinees of known ability adds to the gradient and to the
// expected information of the item's intercepts and slope, and the
// evaluation around one observed category by which an examinee is scored.
// Every quantity is a stored value that the next formula reads; the values
// the caller holds between the steps (the deviate, the TERM values) keep what
// they last received, as the traces show them.
//
// The trace lines are printed on the console handed in as `trace`; no
// console means no trace.
#pragma once

#include "console/console.h"
#include "console/number.h"
#include "console/table.h"

namespace irt {

// An item of m categories: intercepts CPT(1) to CPT(m - 1), in decreasing
// order for a proper item, and the slope A of every boundary. Nothing checks
// the order or the sign.
struct GradedItem {
  explicit GradedItem(int categories) : m(categories), cpt(categories - 1) {}
  int m;
  Table<> cpt;
  Single a = 0;
};

// How the deviate of a boundary enters its curve: rounded to single
// precision when stored, or carried unrounded inside the one expression of
// the curve.
enum class BoundaryDeviate { Stored, Unrounded };

// P*(k) of one boundary at ability `theta`: 1 / (EXP(-deviate) + 1) with the
// deviate intercept + theta x slope. `dev` receives the deviate as stored;
// an unrounded deviate is not stored and leaves it as it was.
Single BoundaryCurve(Single intercept, Single slope, Single theta,
                     BoundaryDeviate deviate = BoundaryDeviate::Stored, Single* dev = nullptr);

// Groups of examinees at known ability levels: THETA(J), the size N(J) and
// the count R(J,k) of each category k, for J = 1 to `groups`.
struct AbilityGroupTable {
  AbilityGroupTable(int groups, int categories)
      : groups(groups), theta(groups), n(groups), r(groups, categories) {}
  int groups;
  Table<> theta, n;
  Table2<> r;
};

// What the scoring of one item over the groups holds, indexed as printed:
// the boundary table PSTAR(0..m), W(0..m) and the last deviate DEV; the
// category table PK(1..m), POBS(1..m); the sums FD(1..m) and IM(1..m, 1..m)
// in the parameter order intercept 1 to m - 1, then the slope; and the
// intermediate TERM1, TERM2, TERM3, SUMLS.
struct GradedScoring {
  explicit GradedScoring(int m)
      : m(m), pstar(m), w(m), pk(m), pobs(m), fd(m), im(m, m) {}
  int m;
  Table<> pstar, w;
  Single dev = 0;
  Table<> pk, pobs;
  Table<> fd;
  Table2<> im;
  Single term1 = 0, term2 = 0, term3 = 0, sumls = 0;
};

// FD and IM set to 0.
void ClearSums(GradedScoring& s);

// PSTAR(0..m) and W(0..m) at ability `theta` of level `j` (the level only
// names the ability in the trace): PSTAR(0) = 1, W(0) = 0, PSTAR(m) = 0,
// W(m) = 0, and for k = 1 to m - 1 the curve of boundary k with
// W(k) = PSTAR(k) x (1 - PSTAR(k)). No scaling constant, no clamp.
void BoundaryCurves(GradedScoring& s, const GradedItem& item, int j, Single theta,
                    Console* trace = nullptr, BoundaryDeviate deviate = BoundaryDeviate::Stored);

// The probability of category k from a boundary table PSTAR(0..m):
// PSTAR(k - 1) - PSTAR(k). With PSTAR(0) = 1 and PSTAR(m) = 0 it is
// 1 - PSTAR(1) for the first category and PSTAR(m - 1) for the last.
Single CategoryProbability(const Table<>& pstar, int k);

// PK(k), the CategoryProbability of each category, then
// POBS(k) = R(J,k) / N(J).
void CategoryProportions(GradedScoring& s, const AbilityGroupTable& groups, int j,
                         Console* trace = nullptr);

// What level J adds to FD(1..m - 1): N(J) x W(h) x (POBS(h + 1) / PK(h + 1)
// - POBS(h) / PK(h)) for each intercept h.
void InterceptGradientTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                            Console* trace = nullptr);

// What level J adds to FD(m): N(J) x THETA(J) x the sum over k of
// POBS(k) / PK(k) x (W(k - 1) - W(k)).
void SlopeGradientTerm(GradedScoring& s, const AbilityGroupTable& groups, int j,
                       Console* trace = nullptr);

// What level J adds to IM(r,s) for r, s up to m - 1 (both triangles summed):
// N(J) W(s)^2 (1 / PK(s) + 1 / PK(s + 1)) on the diagonal, -N(J) W(r) W(s) /
// PK(q) for neighbours (q the larger of r and s), nothing further apart,
// where TERM1 and TERM2 keep the values of the element before.
void InterceptInformationTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                               Console* trace = nullptr);

// What level J adds to row m of IM, the slope's row, which is then copied
// into column m; the trace ends with the whole matrix summed so far.
void SlopeInformationTerms(GradedScoring& s, const AbilityGroupTable& groups, int j,
                           Console* trace = nullptr);

// The evaluation around an observed category k: the boundary below it and
// the one above it, and the category's probability. The deviates are stored
// values that keep what they last received when a boundary is not computed
// (below category 1, above category m): hold one ObservedCategory across
// items and iterations to carry them.
struct ObservedCategory {
  Single pstar_lower, w_lower;  // PSTAR(k - 1), W(k - 1)
  Single pstar_upper, w_upper;  // PSTAR(k), W(k)
  Single p;                     // P(k) = PSTAR(k - 1) - PSTAR(k)
  Single dev_lower = 0;         // DEV(k - 1)
  Single dev_upper = 0;         // DEV(k)
};

// Fills `v` for category k of `item` at ability `theta`, each boundary as
// DEV = CPT + A x THETA, PSTAR = 1 / (EXP(-DEV) + 1), W = (1 - PSTAR) x PSTAR.
void EvaluateObservedCategory(const GradedItem& item, Single theta, int k, ObservedCategory& v);

}  // namespace irt
