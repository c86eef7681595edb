// raschcal: marginal maximum-likelihood difficulties of five items and the
// slope they share, from examinees grouped by raw score, by EM cycles. Each
// cycle's M-step is a Newton loop on all six parameters at once; the matrix
// of second derivatives is diagonal but for its last row and column, and is
// inverted exactly along that border.
//
// Asks whether to trace every iteration and how many EM cycles to run at
// most; ends silently after the cycle that converges or the last cycle.
#include "console/console.h"
#include "console/table.h"
#include "models/score_group_em.h"

using namespace irt;
using namespace irt::rasch_em;

namespace {

// The inverse of the matrix with DDB(I) on the diagonal, DDC(I) in row and
// column 6 and DDA at (6, 6), with no pivoting and no test of a divisor.
void BorderedInverse(const Table<>& ddb, const Table<>& ddc, Single dda, Table2<>& hinv) {
  const int s = kItems + 1;
  hinv(s, s) = 0;
  for (int i = 1; i <= kItems; ++i) hinv(s, s) = ddc(i) * ddc(i) / ddb(i) + hinv(s, s);
  hinv(s, s) = 1 / (dda - hinv(s, s));
  for (int i = 1; i <= kItems; ++i) {
    hinv(i, s) = -(1 / ddb(i)) * ddc(i) * hinv(s, s);
    hinv(s, i) = -hinv(s, s) * ddc(i) / ddb(i);
  }
  for (int i = 1; i <= kItems; ++i) {
    for (int m = 1; m <= kItems; ++m) {
      hinv(i, m) = ddc(i) * hinv(s, s) * ddc(m) / (ddb(i) * ddb(m));
    }
  }
  for (int i = 1; i <= kItems; ++i) hinv(i, i) = 1 / ddb(i) + hinv(i, i);
}

// The M-step: at most m.cap Newton iterations on the difficulties and the
// slope together, until the largest change falls below m.tolerance.
void JointNewtonLoop(const MStepInput& m) {
  Console& con = m.con;
  RaschItemSet& s = m.items;
  const ExpectedCounts& c = m.counts;
  const AbilityGrid& g = m.grid;
  const bool trace = m.trace == 0;
  Table<> db(kItems), ddb(kItems), ddc(kItems), stepb(kItems);
  Table2<> hinv(kItems + 1, kItems + 1);
  Single it = 1;
  for (;;) {
    if (trace) {
      con.print();
      con.print("ITERATION= ", it);
      con.print();
      con.print("           I        B(I)       DB(I)      DDB(I)");
    }
    for (int i = 1; i <= kItems; ++i) {
      ParameterDerivatives d = DifficultyDerivatives(m, i);
      db(i) = d.first;
      ddb(i) = d.second;
      if (trace) con.print(Using{"######.#####"}, Single(i), s.b(i), db(i), ddb(i));
    }
    if (trace) {
      con.print();
      con.print("           A          DA         DDA");
    }
    ParameterDerivatives slope = SlopeDerivatives(m);
    Single da = slope.first;
    Single dda = slope.second;
    if (trace) con.print(Using{"######.#####"}, s.a, da, dda);

    // The cross derivatives by B(I) and A.
    if (trace) {
      con.print();
      con.print("           I      DDC(I)");
    }
    for (int i = 1; i <= kItems; ++i) {
      ddc(i) = 0;
      for (int k = 1; k <= g.points; ++k) {
        Single p = CommonSlopeProbability(s.a, s.b(i), g.x(k));
        ddc(i) = (c.wr(k, i) * p - (1 - p) * c.cr(k, i)) + ddc(i) +
                 (1 - p) * p * (g.x(k) - s.b(i)) * (c.wr(k, i) + c.cr(k, i)) * s.a;
      }
      if (trace) con.print(Using{"######.#####"}, Single(i), ddc(i));
    }

    if (trace) {
      con.print();
      con.print("INVERSE HESSIAN");
    }
    BorderedInverse(ddb, ddc, dda, hinv);
    if (trace) {
      for (int i = 1; i <= kItems + 1; ++i) {
        con.print(Using{"####.#####"}, hinv(i, 1), hinv(i, 2), hinv(i, 3), hinv(i, 4), hinv(i, 5),
                  hinv(i, 6));
      }
    }

    // The Newton update: every change from this iteration's derivatives.
    for (int i = 1; i <= kItems; ++i) {
      Ext sum = 0;
      for (int k = 1; k <= kItems; ++k) sum = sum + hinv(i, k) * db(k);
      stepb(i) = sum + hinv(i, kItems + 1) * da;
      s.b(i) = s.b(i) - stepb(i);
    }
    Ext sum = 0;
    for (int k = 1; k <= kItems; ++k) sum = sum + hinv(kItems + 1, k) * db(k);
    Single stepa = sum + hinv(kItems + 1, kItems + 1) * da;
    s.a = s.a - stepa;
    if (trace) EstimateList(con, s);

    Single diffit = 0;
    for (int i = 1; i <= kItems; ++i) {
      if (Abs(stepb(i)) > diffit) diffit = Abs(stepb(i));
    }
    if (Abs(stepa) > diffit) diffit = Abs(stepa);
    if (trace) {
      con.print();
      con.print("        IT    DIFFIT");
      con.print(Using{"####.#####"}, it, diffit);
    }
    if (diffit < m.tolerance || !Advance(it) || it > m.cap) break;
  }
  // A traced loop has shown the estimates after every iteration already.
  if (!trace) EstimateList(con, s);
}

}  // namespace

int main() {
  return RunProgram("raschcal", [](Console& con) { ScoreGroupEm(con, JointNewtonLoop); });
}
