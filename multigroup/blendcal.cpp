// blendcal: marginal maximum-likelihood calibration of a test whose items
// have different formats, three dichotomous items and two with three ordered
// categories, all under one graded model in slope-intercept form: every item
// has its boundary intercepts ZETA(I,k) and one slope LAMBDA(I). The
// examinees are 765, in 58 distinct response patterns; ability is a
// ten-point grid with standard normal weights. Each of 25 EM cycles takes
// the expected numbers of answers in every category at every grid point
// (E-step), then fits each item to them by at most ten Fisher-scoring
// iterations, each step held within +-0.2, and prints the item table.
//
// Asks "TRACE ALL? Y/N " ("Y" or "y" prints every intermediate table); ends
// silently after the item table of the last cycle.
#include "multigroup/blendcal.h"

#include <vector>

#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/ability_grid.h"
#include "models/flagged_expectation.h"
#include "models/graded_item.h"
#include "models/lu_solver.h"

namespace irt {

BuiltInData BlendcalData() {
  return {
      // The answers of the 58 patterns, items 1 to 5: a category number,
      // 2 the keyed answer of the dichotomous items 1 to 3.
      "1,1,1,1,1, 1,1,1,1,3, 1,1,1,2,1, 1,1,1,2,2, 1,1,1,3,1, 1,1,1,3,2",  // 1-6
      "1,1,2,1,2, 1,1,2,2,1, 1,1,2,2,2, 1,1,2,2,3, 1,1,2,3,2, 1,1,2,3,3",  // 7-12
      "1,2,1,1,1, 1,2,1,1,2, 1,2,1,2,1, 1,2,1,2,2, 1,2,1,3,1, 1,2,1,3,2",  // 13-18
      "1,2,1,3,3, 1,2,2,1,1, 1,2,2,1,2, 1,2,2,2,1, 1,2,2,2,2, 1,2,2,2,3",  // 19-24
      "1,2,2,3,1, 1,2,2,3,2, 1,2,2,3,3, 2,1,1,1,1, 2,1,1,2,1, 2,1,1,2,2",  // 25-30
      "2,1,1,2,3, 2,1,1,3,1, 2,1,1,3,3, 2,1,2,1,1, 2,1,2,1,2, 2,1,2,1,3",  // 31-36
      "2,1,2,2,1, 2,1,2,2,2, 2,1,2,2,3, 2,1,2,3,2, 2,1,2,3,3, 2,2,1,1,1",  // 37-42
      "2,2,1,1,2, 2,2,1,2,1, 2,2,1,2,2, 2,2,1,2,3, 2,2,1,3,1, 2,2,1,3,2",  // 43-48
      "2,2,1,3,3, 2,2,2,1,1, 2,2,2,1,2, 2,2,2,1,3, 2,2,2,2,1, 2,2,2,2,2",  // 49-54
      "2,2,2,2,3, 2,2,2,3,1, 2,2,2,3,2, 2,2,2,3,3",                        // 55-58
      // Which items each pattern was given: all five, in every pattern.
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      "1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1",
      // The frequencies of the patterns.
      "1,1,2,4,1,1,3,1,2,2,1,3,2,3,8,4,2,6,4,5",
      "1,10,7,2,7,10,8,1,1,3,1,4,4,4,4,2,3,11,2,8",
      "6,3,13,11,26,13,12,31,25,6,8,8,17,60,54,21,123,179",
      // The start values: ZETA(I,1), ZETA(I,2), LAMBDA(I).
      "0,0,0,.693,.693",
      "0,0,0,-.693,-.693",
      "1,1,1,1,1",
      // The grid points.
      "-4.5,-3.5,-2.5,-1.5,-.5,.5,1.5,2.5,3.5,4.5",
  };
}

namespace {

const int kPatterns = 58;       // NP
const int kItems = 5;           // NI
const int kPoints = 10;         // NQ
const int kMaxCategories = 3;   // MK
const int kCycles = 25;         // NCYC
const int kIterations = 10;     // NIT
const char* const kPicture = "####.#####";
const char* const kProbabilityPicture = "####.######";

// The items under calibration and the tables of the run.
struct Calibration {
  // MCAT(I), the number of categories of each item: 2 for the dichotomous
  // items 1 to 3, 3 for items 4 and 5.
  Calibration()
      : item{GradedItem(2), GradedItem(2), GradedItem(2), GradedItem(2), GradedItem(3),
             GradedItem(3)},
        curves{GradedScoring(2), GradedScoring(2), GradedScoring(2), GradedScoring(2),
               GradedScoring(3), GradedScoring(3)},
        ipat(kPatterns, kItems),
        u(kPatterns, kItems, kMaxCategories),
        t(kPatterns, kItems, kPoints),
        rb(kItems, kMaxCategories, kPoints),
        nb(kItems, kMaxCategories, kPoints) {}

  // item[I]: ZETA(I,k) its boundary intercepts CPT(k), LAMBDA(I) its slope
  // A, and its number of categories m (item[0] is not used).
  std::vector<GradedItem> item;
  std::vector<GradedScoring> curves;  // the boundary table of item I at one point
  Table2<> ipat;                      // IPAT(L,I): the category of pattern L's answer to item I
  Table3<> u;                         // U(L,I,K): 1 when that answer is category K
  FlaggedPatternTable t;              // PRES(L,I), FR(L), X(Q), AX(Q), LX(L,Q), PB(L)
  Table3<> rb;                        // RB(I,K,Q): expected answers in category K at point Q
  Table3<> nb;                        // NB(I,K,Q): expected examinees who took item I at point Q
};

int Categories(const Calibration& c, int i) { return c.item[i].m; }

// P*(0..m) and W(0..m) of item I at grid point Q under its current
// parameters, each deviate carried unrounded inside its curve.
const GradedScoring& CurvesAt(Calibration& c, int i, int q) {
  GradedScoring& s = c.curves[i];
  BoundaryCurves(s, c.item[i], q, c.t.grid.x(q), nullptr, BoundaryDeviate::Unrounded);
  return s;
}

// The category indicators, one row per pattern, item and category.
void SetIndicators(Console& con, Calibration& c, bool trace) {
  for (int l = 1; l <= kPatterns; ++l) {
    for (int i = 1; i <= kItems; ++i) {
      for (int k = 1; k <= Categories(c, i); ++k) c.u(l, i, k) = 0;
    }
  }
  if (trace) con.print("         L         I         K  U(L,I,K)");
  for (int l = 1; l <= kPatterns; ++l) {
    for (int i = 1; i <= kItems; ++i) {
      for (int k = 1; k <= Categories(c, i); ++k) {
        if (c.ipat(l, i) == k) c.u(l, i, k) = 1;
        if (trace) con.print(Using{kPicture}, Single(l), Single(i), Single(k), c.u(l, i, k));
      }
    }
  }
}

// The likelihood of every pattern at every point, the pattern
// probabilities, and the expected counts of every item and category.
void ExpectationStep(Console& con, Calibration& c, bool trace) {
  FlaggedPatternTable& t = c.t;
  if (trace) {
    con.print();
    con.print("         I         Q      P(I)        PQ");
  }
  // PQ: the probability of the observed category, summed over the
  // categories through their indicators.
  PatternLikelihoods(t, [&](int l, int i, int q) {
    const GradedScoring& curves = CurvesAt(c, i, q);
    Single pq = 0;
    for (int k = 1; k <= Categories(c, i); ++k) {
      Single p = CategoryProbability(curves.pstar, k);
      pq = c.u(l, i, k) * p + pq;
      if (trace && l == 1) con.print(Using{kProbabilityPicture}, Single(i), Single(q), p, pq);
    }
    return pq;
  });
  if (trace) {
    con.print();
    con.print("         L     PB(L)");
    for (int l = 1; l <= kPatterns; ++l) con.print(Using{kPicture}, Single(l), t.pb(l));
    con.print("         L         Q   LX(L,Q)");
    for (int l = 1; l <= kPatterns; ++l) {
      for (int q = 1; q <= kPoints; ++q) con.print(Using{kPicture}, Single(l), Single(q), t.lx(l, q));
    }
  }

  for (int i = 1; i <= kItems; ++i) {
    for (int k = 1; k <= Categories(c, i); ++k) {
      for (int q = 1; q <= kPoints; ++q) {
        ExpectedCount n = ExpectedCountsAt(t, i, q, [&](int l) { return c.u(l, i, k); });
        c.rb(i, k, q) = n.rb;
        c.nb(i, k, q) = n.nb;
      }
    }
  }
  if (!trace) return;
  for (int i = 1; i <= kItems; ++i) {
    for (int k = 1; k <= Categories(c, i); ++k) {
      con.print();
      con.print("         I         K         Q RB(I,K,Q) NB(I,K,Q)");
      for (int q = 1; q <= kPoints; ++q) {
        con.print(Using{kPicture}, Single(i), Single(k), Single(q), c.rb(i, k, q), c.nb(i, k, q));
      }
    }
  }
}

// The iteration row of item I, or its heading (m = 2 or 3 categories).
void PrintIterationHeading(Console& con, int m) {
  con.print();
  if (m == 2) {
    con.print("         I        IT ZETA(I,1) LAMBDA(I)");
  } else {
    con.print("         I        IT ZETA(I,1) ZETA(I,2) LAMBDA(I)");
  }
}

void PrintIterationRow(Console& con, const Calibration& c, int i, int it) {
  if (Categories(c, i) == 2) {
    con.print(Using{kPicture}, Single(i), Single(it), c.item[i].cpt(1), c.item[i].a);
  } else {
    con.print(Using{kPicture}, Single(i), Single(it), c.item[i].cpt(1), c.item[i].cpt(2),
              c.item[i].a);
  }
}

// One item's Fisher-scoring loop on its m parameters (the intercepts, then
// the slope) from the expected counts of the cycle. An information matrix
// that cannot be decomposed ends the item's loop for this cycle, with the
// values its last completed iteration left.
void ItemNewtonLoop(Console& con, Calibration& c, int i, LuWorkingSet& set) {
  const int m = Categories(c, i);
  const Table<>& x = c.t.grid.x;
  Table2<> w(kMaxCategories, kPoints), p(kMaxCategories, kPoints);
  Table<> grad(kMaxCategories), step(kMaxCategories);
  Table2<> hess(kMaxCategories, kMaxCategories);
  PrintIterationHeading(con, m);
  for (int it = 1; it <= kIterations; ++it) {
    for (int k = 1; k <= m; ++k) {
      grad(k) = 0;
      for (int j = 1; j <= m; ++j) hess(k, j) = 0;
    }

    // The category probabilities and boundary weights at every point.
    for (int q = 1; q <= kPoints; ++q) {
      const GradedScoring& curves = CurvesAt(c, i, q);
      for (int k = 0; k <= m; ++k) {
        if (k > 0) p(k, q) = CategoryProbability(curves.pstar, k);
        w(k, q) = curves.w(k);
      }
    }

    // The first derivatives by the intercepts and by the slope.
    for (int k = 1; k <= m - 1; ++k) {
      for (int q = 1; q <= kPoints; ++q) {
        grad(k) = (-c.rb(i, k, q) / p(k, q) + c.rb(i, k + 1, q) / p(k + 1, q)) * w(k, q) + grad(k);
      }
    }
    for (int q = 1; q <= kPoints; ++q) {
      for (int k = 1; k <= m; ++k) {
        grad(m) = (w(k - 1, q) - w(k, q)) * c.rb(i, k, q) * x(q) / p(k, q) + grad(m);
      }
    }

    // The negative of the expected information, in the same order.
    for (int k = 1; k <= m - 1; ++k) {
      for (int q = 1; q <= kPoints; ++q) {
        hess(k, k) = hess(k, k) - w(k, q) * w(k, q) * c.nb(i, k, q) *
                                      (1 / p(k, q) + 1 / p(k + 1, q));
      }
    }
    for (int q = 1; q <= kPoints; ++q) {
      for (int k = 1; k <= m; ++k) {
        Ext dw = w(k - 1, q) - w(k, q);
        hess(m, m) = hess(m, m) - x(q) * x(q) * c.nb(i, k, q) * (dw * dw) / p(k, q);
      }
    }
    if (m >= 3) {
      for (int k = 2; k <= m - 1; ++k) {
        for (int q = 1; q <= kPoints; ++q) {
          hess(k, k - 1) = c.nb(i, k, q) * w(k, q) * w(k - 1, q) / p(k, q) + hess(k, k - 1);
        }
      }
      for (int k = 1; k <= m - 2; ++k) {
        for (int q = 1; q <= kPoints; ++q) {
          hess(k, k + 1) = c.nb(i, k, q) * w(k, q) * w(k + 1, q) / p(k + 1, q) + hess(k, k + 1);
        }
      }
    }
    for (int k = 1; k <= m - 1; ++k) {
      for (int q = 1; q <= kPoints; ++q) {
        hess(k, m) = c.nb(i, k, q) * w(k, q) * x(q) *
                         ((w(k - 1, q) - w(k, q)) / p(k, q) -
                          (w(k, q) - w(k + 1, q)) / p(k + 1, q)) +
                     hess(k, m);
      }
      hess(m, k) = hess(k, m);
    }

    Single d;
    if (LuInverse(con.out(), hess, set, d) == LuStatus::Singular) return;
    const Table2<>& hinv = set.inverse;

    // The step, each component held within +-0.2, subtracted.
    for (int k = 1; k <= m; ++k) {
      step(k) = 0;
      for (int j = 1; j <= m; ++j) step(k) = hinv(k, j) * grad(j) + step(k);
    }
    for (int k = 1; k <= m; ++k) {
      if (step(k) > .2f) step(k) = .2f;
      if (step(k) < -.2f) step(k) = -.2f;
    }
    GradedItem& item = c.item[i];
    for (int k = 1; k <= m - 1; ++k) item.cpt(k) = item.cpt(k) - step(k);
    item.a = item.a - step(m);
    PrintIterationRow(con, c, i, it);

    Single maxd = 0;
    for (int k = 1; k <= m; ++k) {
      if (Abs(step(k)) > maxd) maxd = Abs(step(k));
    }
    if (!(maxd > .01f)) return;
  }
}

// Every item's parameters and the locations of its boundaries.
void PrintItemTable(Console& con, const Calibration& c) {
  for (int i = 1; i <= kItems; ++i) {
    const GradedItem& item = c.item[i];
    Single b1 = -item.cpt(1) / item.a;
    con.print();
    if (item.m == 2) {
      con.print("         I ZETA(I,1) LAMBDA(I)    B(I,1)");
      con.print(Using{kPicture}, Single(i), item.cpt(1), item.a, b1);
    } else {
      Single b2 = -item.cpt(2) / item.a;
      con.print("         I ZETA(I,1) ZETA(I,2) LAMBDA(I)    B(I,1)    B(I,2)");
      con.print(Using{kPicture}, Single(i), item.cpt(1), item.cpt(2), item.a, b1, b2);
    }
  }
}

}  // namespace

void Blendcal(Console& con, BuiltInData& data) {
  const std::string_view prompts[] = {"TRACE ALL? Y/N "};
  const Single tr = TraceDialogue(con, YesAnswers::CapitalOrSmallY, prompts)[0];
  const bool trace = tr == 0;

  Calibration c;
  for (int l = 1; l <= kPatterns; ++l) {
    for (int i = 1; i <= kItems; ++i) c.ipat(l, i) = data.ReadNumber();
  }
  for (int l = 1; l <= kPatterns; ++l) {
    for (int i = 1; i <= kItems; ++i) c.t.given.v(l, i) = data.ReadNumber();
  }
  for (int l = 1; l <= kPatterns; ++l) c.t.r(l) = data.ReadNumber();
  for (int i = 1; i <= kItems; ++i) c.item[i].cpt(1) = data.ReadNumber();
  for (int i = 1; i <= kItems; ++i) {
    Single zeta2 = data.ReadNumber();  // read for every item, a boundary of three-category items
    if (c.item[i].m == 3) c.item[i].cpt(2) = zeta2;
  }
  for (int i = 1; i <= kItems; ++i) c.item[i].a = data.ReadNumber();

  SetIndicators(con, c, trace);

  // The grid: standard normal weights, made to sum to 1, computed once.
  AbilityGrid& grid = c.t.grid;
  ReadAbilityPoints(data, grid);
  NormalGridWeights(grid, 0, 1);
  if (trace) {
    con.print();
    con.print("         Q      X(Q)     AX(Q)");
    for (int q = 1; q <= kPoints; ++q) con.print(Using{kPicture}, Single(q), grid.x(q), grid.ax(q));
  }

  // The inversions of order 2 and 3, each with its tables for the whole run.
  LuWorkingSet order2(2, 3, 10), order3(3, 3, 10);
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    con.print();
    con.print("CYCLE= ", Single(cycle));
    ExpectationStep(con, c, trace);
    for (int i = 1; i <= kItems; ++i) {
      ItemNewtonLoop(con, c, i, Categories(c, i) == 2 ? order2 : order3);
    }
    PrintItemTable(con, c);
  }
}

}  // namespace irt
