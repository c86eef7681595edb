// gradecal: maximum-likelihood intercepts and common slope of one graded item
// of four ordered categories, from seven groups of examinees of known
// ability, by Fisher-scoring cycles on all four parameters at once with the
// expected information inverted in place; then the boundary locations, the
// category difficulties and the discrimination.
//
// Asks which traces to print; ends silently, or with exit status 1 after
// reporting an information matrix that cannot be inverted.
#include "polytomous/gradecal.h"

#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/graded_item.h"
#include "models/sweep_inverse.h"

namespace irt {

BuiltInData GradecalData() {
  return {
      " -3,-2,-1,0.0,1,2,3",
      " 1000,1000,1000,1000,1000,1000,1000",
      " 691,242,61,6",
      " 500,341,136,23",
      " 309,382,242,67",
      " 159,341,341,159",
      " 67,242,382,309",
      " 23,136,341,500",
      " 6,61,242,691",
      " 1.8,0.0,-1.8",
  };
}

void Gradecal(Console& con, BuiltInData& data) {
  // Setup: the groups, the start values, the questions, the settings line.
  const int m = 4;           // categories
  const int intercepts = 3;  // boundaries
  const Single maxcycles = 4;
  AbilityGroupTable groups(7, m);
  for (int j = 1; j <= groups.groups; ++j) groups.theta(j) = data.ReadNumber();
  for (int j = 1; j <= groups.groups; ++j) groups.n(j) = data.ReadNumber();
  for (int j = 1; j <= groups.groups; ++j) {
    for (int k = 1; k <= m; ++k) groups.r(j, k) = data.ReadNumber();
  }
  GradedItem item(m);
  for (int k = 1; k <= intercepts; ++k) item.cpt(k) = data.ReadNumber();
  item.a = 1;
  auto [all, mle] = TraceDialogue(con, YesAnswers::CapitalY,
                                  {"TRACE ALL COMPUTATIONS? Y/N ", "TRACE MLE TERMS? Y/N "});
  con.print("ALL  MLE  MAX CYCLES");
  con.print(all, tab(6), mle, tab(13), maxcycles);

  // The cycles: the gradient and the expected information summed over the
  // groups, the information inverted, and the change, the inverse times the
  // gradient, added to every parameter.
  Console* trace = all == 0 ? &con : nullptr;
  const bool trace_update = all == 0 || mle == 0;
  GradedScoring s(m);
  Table<> delta(m);
  bool converged = false;
  for (Single cycle = 1; cycle <= maxcycles && !converged; Advance(cycle)) {
    ClearSums(s);
    con.print("MLE INTERATION ", cycle);
    for (int j = 1; j <= groups.groups; ++j) {
      con.print("ABILITY LEVEL ", Single(j));
      BoundaryCurves(s, item, j, groups.theta(j), trace);
      CategoryProportions(s, groups, j, trace);
      InterceptGradientTerms(s, groups, j, trace);
      SlopeGradientTerm(s, groups, j, trace);
      InterceptInformationTerms(s, groups, j, trace);
      SlopeInformationTerms(s, groups, j, trace);
    }
    // A matrix that cannot be inverted ends the run after its message.
    if (!SweepInverse(con, s.im, m)) EndProgramAfterFailure();
    if (trace) {
      for (int r = 1; r <= m; ++r) {
        for (int c = 1; c <= m; ++c) {
          con.print("R= ", Single(r), " COL= ", Single(c), " INVER ELEMENT= ", s.im(r, c));
        }
      }
    }

    for (int l = 1; l <= m; ++l) {
      delta(l) = 0;
      for (int k = 1; k <= m; ++k) delta(l) = delta(l) + s.im(l, k) * s.fd(k);
      if (trace_update) con.print("DELTA PARAMETER(", Single(l), ")= ", delta(l));
    }
    for (int k = 1; k <= intercepts; ++k) {
      item.cpt(k) = item.cpt(k) + delta(k);
      if (trace_update) con.print("INTERCEPT(", Single(k), ")= ", item.cpt(k));
    }
    item.a = delta(m) + item.a;
    if (trace_update) con.print("COMMON SLOPE = ", item.a);

    // Converged when no change exceeds .05.
    converged = true;
    for (int k = 1; k <= m; ++k) {
      if (Abs(delta(k)) > .05f) converged = false;
    }
  }
  if (!converged) con.print("REACHED MAXIMUM CYCLES");

  // The report: each boundary's location, the slope, and each category's
  // difficulty, midway between its boundaries (the outer ones at their one
  // boundary).
  Table<> b(intercepts);
  for (int k = 1; k <= intercepts; ++k) {
    b(k) = -item.cpt(k) / item.a;
    con.print("INTERCEPT(", Single(k), ") = ", item.cpt(k), " BOUNDARY CURVE B(", Single(k), ")= ",
              b(k));
  }
  con.print("COMMON SLOPE= ", item.a);
  for (int k = 1; k <= m; ++k) {
    Single difficulty;
    if (k == 1) {
      difficulty = b(1);
    } else if (k == m) {
      difficulty = b(intercepts);
    } else {
      difficulty = (b(k) + b(k - 1)) / 2;
    }
    con.print("RESPONSE CATEGORY(", Single(k), ") DIFFICULTY= ", difficulty);
  }
  con.print("ITEM DISCRIMINATION= ", item.a);
}

}  // namespace irt
