/*
 * Evaluates a three-category item, converts it to and from contrasts, and frames the scoring run.
 * Going to contrasts and back restores an item, up to rounding, only when its intercepts and its
 * slopes each sum to zero, because a shift common to the categories drops out of the differences.
 * The scoring loop knows nothing of the model and judges convergence solely by the changes its
 * callback returns.
 */
#include "models/nominal_item.h"

#include "console/trace_dialogue.h"

namespace irt {

NominalProbabilities MultivariateLogistic(Console& con, const NominalItem& item, Single theta,
                                          bool trace) {
  NominalProbabilities v;
  if (trace) con.print("EVALUATE MULTIVARIATE LOGISTIC FUNCTION");
  v.d = 0;
  for (int k = 1; k <= kNominalCategories; ++k) {
    if (trace) con.print(tab(5), "CPT= ", item.c(k), " A= ", item.a(k), " THETA= ", theta);
    v.z(k) = item.c(k) + item.a(k) * theta;
    v.ez(k) = Exp(v.z(k));
    v.d = v.ez(k) + v.d;
    if (trace) con.print(tab(5), "Z(", Single(k), ")= ", v.z(k), "EZ= ", v.ez(k), "D=", v.d);
  }
  // The division needs a second loop because d is complete only after the last exponential has
  // been added.
  for (int k = 1; k <= kNominalCategories; ++k) {
    v.p(k) = v.ez(k) / v.d;
    if (trace) con.print(tab(10), "P(", Single(k), ")= ", v.p(k));
  }
  return v;
}

ContrastParameters FormContrastParameters(Console& con, const NominalItem& item,
                                          const ContrastTrace& trace) {
  ContrastParameters cn;
  for (int h = 1; h <= 2; ++h) {
    cn.cp(h) = item.c(1) - item.c(h + 1);
    cn.ap(h) = item.a(1) - item.a(h + 1);
    if (!trace.on) continue;
    if (trace.item == 0) {
      con.print("CP(", Single(h), ")= ", cn.cp(h), " A(I", Single(h), ")=", cn.ap(h));
    } else {
      Single i = trace.item;
      con.print("CP(", i, ")= ", cn.cp(h), " A(", i, ")=", cn.ap(h));
    }
  }
  return cn;
}

void ParametersFromContrasts(const ContrastParameters& cn, NominalItem& item) {
  // With cp = (3, 6) the intercepts become 3, 0 and -3, whose differences 3 - 0 and 3 - (-3) give
  // the contrasts back.
  item.c(1) = (cn.cp(1) + cn.cp(2)) / 3;
  item.c(2) = (cn.cp(2) - 2 * cn.cp(1)) / 3;
  item.c(3) = (cn.cp(1) - 2 * cn.cp(2)) / 3;
  item.a(1) = (cn.ap(1) + cn.ap(2)) / 3;
  item.a(2) = (cn.ap(2) - 2 * cn.ap(1)) / 3;
  item.a(3) = (cn.ap(1) - 2 * cn.ap(2)) / 3;
}

NominalSwitches NominalDialogue(Console& con, Single maxit) {
  auto [all, mle] =
      TraceDialogue(con, YesAnswers::CapitalY, {"TRACE ALL? Y/N ", "TRACE MLE? Y/N "});
  con.print(" ALL   MLE   MAX CYCLES");
  con.print(tab(3), all, tab(9), mle, tab(17), maxit);
  return {all, mle};
}

void NominalScoringLoop(Console& con, int maxit,
                        const std::function<std::vector<Single>()>& cycle) {
  for (int it = 1; it <= maxit; ++it) {
    con.print();
    con.print("MLE ITERATION ", Single(it));
    bool converged = true;
    // One change above the limit is enough for another cycle; an empty list counts as converged.
    for (Single change : cycle()) {
      if (Abs(change) > .05f) converged = false;
    }
    if (converged) return;
  }
  con.print("REACHED MAXIMUM ITERATIONS");
}

}  // namespace irt
