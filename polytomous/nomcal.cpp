// nomcal: maximum-likelihood intercepts and slopes of one three-category
// nominal item from seven groups of examinees of known ability, by Fisher
// scoring on the item's four contrasts with the 4 x 4 information matrix
// inverted in place; after every change the contrasts are turned back into
// intercepts and slopes that sum to zero. At most five cycles, until every
// change is at most .05.
//
// Asks which traces to print; ends silently, or with status 1 when the
// information matrix cannot be inverted.
#include "polytomous/nomcal.h"

#include <vector>

#include "console/table.h"
#include "models/graded_item.h"
#include "models/nominal_item.h"
#include "models/sweep_inverse.h"

namespace irt {

namespace {

// "INTERCEPT("; K; ")= "; C(K); " SLOPE("; K; ")="; A(K) for K = 1 to 3.
void PrintIntercepts(Console& con, const NominalItem& item) {
  for (int k = 1; k <= kNominalCategories; ++k) {
    con.print("INTERCEPT(", Single(k), ")= ", item.c(k), " SLOPE(", Single(k), ")=", item.a(k));
  }
}

}  // namespace

// The start values C(1), A(1), C(2), A(2), C(3), A(3); the abilities of the
// groups; then per group its size and its counts in categories 1 to 3.
BuiltInData NomcalData() {
  return {
      "-.80,-.30,.35,-.60,.45,.90",
      "-3.0,-2.0,-1.0,0.0,1.0,2.0,3.0",
      "1000,57,938,5",
      "1000,97,873,30",
      "1000,143,707,150",
      "1000,139,377,484",
      "1000,71,106,823",
      "1000,25,20,955",
      "1000,7,4,989",
  };
}

void Nomcal(Console& con, BuiltInData& data) {
  // Setup: the start values and the groups, the questions, the settings
  // line, and the contrasts of the start values.
  const int ncat = kNominalCategories;
  const int maxit = 5;
  const int ng = 7;
  NominalItem item;
  AbilityGroupTable groups(ng, ncat);
  for (int k = 1; k <= ncat; ++k) {
    item.c(k) = data.ReadNumber();
    item.a(k) = data.ReadNumber();
  }
  for (int j = 1; j <= ng; ++j) groups.theta(j) = data.ReadNumber();
  for (int j = 1; j <= ng; ++j) {
    groups.n(j) = data.ReadNumber();
    for (int k = 1; k <= ncat; ++k) groups.r(j, k) = data.ReadNumber();
  }
  const Table<>& theta = groups.theta;
  const Table<>& n = groups.n;
  const Table2<>& r = groups.r;
  auto [all, mle] = NominalDialogue(con, maxit);
  if (all == 0) con.print("REPARAMETERIZED INTERCEPTS AND SLOPES");
  ContrastParameters cn = FormContrastParameters(con, item, {all == 0, 0});

  // Each cycle sums the first derivatives and the information of the four
  // contrasts over the groups, inverts the information, adds the change to
  // the contrasts and turns them back into intercepts and slopes.
  NominalScoringLoop(con, maxit, [&]() -> std::vector<Single> {
    Table<> sfd(4), delta(4);
    Table2<> mtrx(4, 4);
    for (int j = 1; j <= ng; ++j) {
      if (all == 0) {
        con.print();
        con.print(tab(1), "ABILITY GROUP= ", Single(j));
      }
      NominalProbabilities v = MultivariateLogistic(con, item, theta(j), all == 0);
      const Table<>& p = v.p;

      // The derivatives of the group's log-likelihood by CP(1), CP(2),
      // AP(1), AP(2).
      if (all == 0) con.print("COMPUTE FIRST DERIVATIVES");
      const Ext terms[] = {n(j) * p(2) - r(j, 2), n(j) * p(3) - r(j, 3),
                           theta(j) * (n(j) * p(2) - r(j, 2)),
                           theta(j) * (n(j) * p(3) - r(j, 3))};
      Table<> term(4);
      for (int i = 1; i <= 4; ++i) {
        term(i) = terms[i - 1];
        sfd(i) = sfd(i) + term(i);
        if (all == 0) {
          con.print("TERM(", Single(i), ")= ", term(i), " SUM FIRST DERIV(", Single(i), ")=",
                    sfd(i));
        }
      }

      // The weights of categories 2 and 3 (off the diagonal held positive)
      // and the ability matrix.
      Table2<> w(2, 2), tm(2, 2);
      w(1, 1) = (1 - p(2)) * p(2);
      w(1, 2) = p(2) * p(3);
      w(2, 1) = p(3) * p(2);
      w(2, 2) = (1 - p(3)) * p(3);
      tm(1, 1) = 1;
      tm(1, 2) = theta(j);
      tm(2, 1) = theta(j);
      tm(2, 2) = theta(j) * theta(j);
      if (all == 0) {
        con.print("WEIGHT AND THETA MATRICIES");
        for (int row = 1; row <= 2; ++row) {
          for (int col = 1; col <= 2; ++col) {
            con.print(tab(5), "R= ", Single(row), " C= ", Single(col), " W= ", w(row, col),
                      "TM= ", tm(row, col));
          }
        }
      }

      // The group's information: block (a, b) is N(J) TM(a,b) times the
      // weights, their off-diagonal elements negated.
      for (int a = 1; a <= 2; ++a) {
        for (int b = 1; b <= 2; ++b) {
          Single size = tm(a, b) * n(j);
          for (int row = 1; row <= 2; ++row) {
            for (int col = 1; col <= 2; ++col) {
              Single element = size * w(row, col);
              if (row != col) element = -element;
              int mr = 2 * (a - 1) + row;
              int mc = 2 * (b - 1) + col;
              mtrx(mr, mc) = mtrx(mr, mc) + element;
            }
          }
        }
      }
      if (all == 0) {
        con.print("INFORMATION MATRIX");
        for (int row = 1; row <= 4; ++row) {
          for (int col = 1; col <= 4; ++col) {
            con.print(tab(5), "MTRX(", Single(row), ",", Single(col), ")= ", mtrx(row, col));
          }
        }
      }
    }

    // The inverse; a matrix that cannot be inverted ends the run after its
    // message, with no change made.
    if (!SweepInverse(con, mtrx, 4)) EndProgramAfterFailure();
    if (all == 0) {
      for (int row = 1; row <= 4; ++row) {
        for (int col = 1; col <= 4; ++col) {
          con.print("ROW= ", Single(row), " COL= ", Single(col), " INVERSE ELEMENT= ",
                    mtrx(row, col));
        }
      }
    }

    // The change, the inverse information times the first derivatives, is
    // added to the contrasts.
    for (int i = 1; i <= 4; ++i) {
      for (int k = 1; k <= 4; ++k) delta(i) = delta(i) + mtrx(i, k) * sfd(k);
      if (all == 0 || mle == 0) con.print("DELTA PARAMETER=", delta(i));
    }
    cn.cp(1) = cn.cp(1) + delta(1);
    cn.cp(2) = cn.cp(2) + delta(2);
    cn.ap(1) = cn.ap(1) + delta(3);
    cn.ap(2) = cn.ap(2) + delta(4);
    if (all == 0 || mle == 0) {
      con.print("CP(1)= ", cn.cp(1), "  AP(1)= ", cn.ap(1));
      con.print("CP(2)= ", cn.cp(2), "  AP(2)= ", cn.ap(2));
    }
    ParametersFromContrasts(cn, item);
    if (all == 0 || mle == 0) PrintIntercepts(con, item);
    return {delta(1), delta(2), delta(3), delta(4)};
  });

  con.print("FINAL VALUES");
  PrintIntercepts(con, item);
}

}  // namespace irt
