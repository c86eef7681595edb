// gradabil: maximum-likelihood ability of one examinee from the categories
// chosen on five graded items of known slope and intercepts, by Newton steps
// on the first and second derivatives of the log-likelihood from ability .4.
//
// Asks which traces to print; ends silently.
#include "polytomous/gradabil.h"

#include <vector>

#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/graded_item.h"

namespace irt {

BuiltInData GradabilData() {
  return {
      " .85,1.72,0.0,-1.720",
      " 1.0,1.20,.2,-1.5",
      " .90,2.1,1.1,-.70",
      " 1.1,-.6,-.8,-1.2",
      " 1.4,1.4,.7,-1.7",
      " 3,2,3,4,3",
  };
}

void Gradabil(Console& con, BuiltInData& data) {
  // Setup: the items, the answers, the questions, the settings line.
  const int m = 4;           // categories
  const int intercepts = 3;  // boundaries
  const int items = 5;
  const Single maxcycles = 10;
  std::vector<GradedItem> item(items + 1, GradedItem(m));
  for (int i = 1; i <= items; ++i) {
    item[i].a = data.ReadNumber();
    for (int k = 1; k <= intercepts; ++k) item[i].cpt(k) = data.ReadNumber();
  }
  Table<> u(items);
  for (int i = 1; i <= items; ++i) u(i) = data.ReadNumber();
  auto [all, mle] = TraceDialogue(con, YesAnswers::AllButCapitalN, YesAnswers::CapitalY,
                                  {"TRACE ALL? Y/N ", "TRACE MLE? Y/N "});
  con.print("ALL    MLE   MAX CYCLES");
  con.print(all, tab(8), mle, tab(15), maxcycles);
  Single theta = .4f;
  con.print(tab(5), "INITIAL THETA= ", theta);

  // The iterations: the derivatives of the log-likelihood summed over the
  // items whose chosen category is neither almost impossible nor almost
  // certain, and the Newton step, until a change is below .05.
  ObservedCategory v;  // its deviates carry over from item to item
  Single fds, sds, fterm, term1, term2, term3, term4, delta;
  bool converged = false;
  for (Single cycle = 1; cycle <= maxcycles && !converged; Advance(cycle)) {
    fds = 0;
    sds = 0;
    con.print();
    con.print("MLE ITERATION ", cycle);
    for (int i = 1; i <= items; ++i) {
      const Single a = item[i].a;
      term4 = 0;
      for (int k = 1; k <= m; ++k) {
        if (!(u(i) == k)) continue;
        EvaluateObservedCategory(item[i], theta, k, v);
        if (all == 0) {
          con.print("ITEM(", Single(i), ")", "    U(I)= ", u(i));
          con.print("K-1= ", Single(k - 1), " DEV(K-1)= ", v.dev_lower, " P*(K-1)= ",
                    v.pstar_lower, " W(K-1)= ", v.w_lower);
          con.print("K= ", Single(k), " DEV(K)= ", v.dev_upper, " PSTAR(K)= ", v.pstar_upper,
                    " P(K)= ", v.p, " W(K)= ", v.w_upper);
        }
        if (v.p < .0001f || v.p > .9999f) continue;
        fterm = (v.w_lower - v.w_upper) / v.p;
        fds = fds + a * fterm;
        if (all == 0) con.print("FTERM= ", fterm, " FIRST DERIVATIVE SUM= ", fds);
        term1 = -v.w_upper * (1 - 2 * v.pstar_upper) / v.p;
        term2 = (1 - 2 * v.pstar_lower) * v.w_lower / v.p;
        term3 = -(v.w_lower - v.w_upper) * (v.w_lower - v.w_upper) / (v.p * v.p);
        term4 = term4 + term1 + term2 + term3;
        sds = a * a * term4 + sds;
        if (all == 0) {
          con.print("TERM1= ", term1, " TERM2= ", term2, " TERM3= ", term3);
          con.print(tab(10), "TERM4= ", term4, " SDS= ", sds);
        }
      }
    }
    delta = fds / sds;
    theta = theta - delta;
    if (all == 0 || mle == 0) con.print("THETA= ", theta, " DELTA= ", delta);
    converged = Abs(delta) < .05f;
  }
  if (!converged) con.print("MAX CYCLES REACHED");
  con.print("THETA ESTIMATE= ", theta);
}

}  // namespace irt
