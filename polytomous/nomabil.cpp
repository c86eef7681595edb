// nomabil: the maximum-likelihood ability of one examinee from the categories
// chosen on five three-category nominal items of known intercepts and slopes,
// by scoring steps from ability 1 that add the first derivative over the
// program's second-derivative sum, at most five times, until a change is at
// most .05.
//
// Asks which traces to print; ends silently.
#include "polytomous/nomabil.h"

#include <vector>

#include "console/table.h"
#include "models/nominal_item.h"

namespace irt {

// Per item C(I,1), A(I,1), C(I,2), A(I,2), C(I,3), A(I,3); then the chosen
// categories U(1) to U(5).
BuiltInData NomabilData() {
  return {
      ".25,-.8,.50,1.0,-.75,-.20",
      ".50,1.0,.25,-.8,-.75,-.2",
      "-.75,1.0,.50,-.20,.25,-.80",
      "-.75,.2,.50,-1.0,.25,.8",
      ".25,-.8,-.75,1.0,.50,-.2",
      "3,3,1,2,2",
  };
}

void Nomabil(Console& con, BuiltInData& data) {
  // Setup: the items and the answers, the questions, the settings line, and
  // the contrasts of every item, whose slope contrasts enter the steps.
  const int ncat = kNominalCategories;
  const int nitems = 5;
  const int maxit = 5;
  Single theta = 1;
  std::vector<NominalItem> item(nitems + 1);
  Table<> u(nitems);
  for (int i = 1; i <= nitems; ++i) {
    for (int k = 1; k <= ncat; ++k) {
      item[i].c(k) = data.ReadNumber();
      item[i].a(k) = data.ReadNumber();
    }
  }
  for (int i = 1; i <= nitems; ++i) u(i) = data.ReadNumber();
  auto [all, mle] = NominalDialogue(con, maxit);
  if (all == 0) con.print("REPARAMETERIZED INTERCEPTS AND SLOPES");
  std::vector<ContrastParameters> cn(nitems + 1);
  for (int i = 1; i <= nitems; ++i) cn[i] = FormContrastParameters(con, item[i], {all == 0, i});

  // Each iteration sums over the items the first derivative of the
  // log-likelihood by ability and a second-derivative sum, and adds their
  // ratio to the ability.
  NominalScoringLoop(con, maxit, [&]() -> std::vector<Single> {
    Single sfd = 0;
    Single sds = 0;
    for (int i = 1; i <= nitems; ++i) {
      if (all == 0) {
        con.print();
        con.print(tab(1), "ITEM= ", Single(i));
      }
      NominalProbabilities v = MultivariateLogistic(con, item[i], theta, all == 0);
      const Table<>& p = v.p;
      const Single a1 = cn[i].ap(1);
      const Single a2 = cn[i].ap(2);

      // The first derivative, through the indicators of the chosen category.
      if (all == 0) con.print("COMPUTE FIRST DERIVATIVES");
      Table<> uu(ncat);
      for (int k = 1; k <= ncat; ++k) uu(k) = Ext(k) == u(i) ? 1 : 0;
      Single term = -(a1 * (uu(2) - p(2)) + a2 * (uu(3) - p(3)));
      sfd = sfd + term;
      if (all == 0) con.print("TERM = ", term, " SUM FIRST DERIV = ", sfd);

      Single w11 = (1 - p(1)) * p(1);
      Single w12 = p(1) * p(2);
      Single w21 = w12;
      Single w22 = (1 - p(2)) * p(2);
      Single w13 = p(1) * p(3);
      Single w23 = p(2) * p(3);
      Single w33 = (1 - p(3)) * p(3);
      if (all == 0) {
        con.print("WEIGHTS");
        con.print(tab(5), "W11= ", w11, "  W12=W21= ", w12, "  W22= ", w22);
        con.print(tab(5), "W13= ", w13, "  W23= ", w23, "  W33= ", w33);
      }

      // The three terms of the second-derivative sum: the unscaled brackets
      // of TERM2 and TERM3 make up the item's information, and each term
      // carries a product with P(K) / NCAT besides.
      if (all == 0) con.print("SECOND DERIVATIVE");
      Single term1 = (a1 * a1 * w12 + a1 * a2 * w11 + a2 * a2 * w13) * p(1) / ncat;
      Single term2 = (-a1 * a1 * w22 - a1 * a2 * w21 + a2 * a2 * w23) * p(2) / ncat +
                     (a1 * a1 * w22 - a1 * a2 * w23);
      Single term3 = (a1 * a1 * w23 - a1 * a2 * w13 - a2 * a2 * w33) * p(3) / ncat +
                     (a2 * a2 * w33 - a1 * a2 * w23);
      sds = sds + term1 + term2 + term3;
      if (all == 0) {
        con.print("TERM1= ", term1);
        con.print("TERM2= ", term2);
        con.print("TERM3= ", term3, "   SDS= ", sds);
      }
    }

    // The step: the change is added, with no limit on its size.
    Single delta = sfd / sds;
    if (all == 0 || mle == 0) con.print("DELTA PARAMETER=", delta);
    theta = theta + delta;
    if (all == 0 || mle == 0) con.print("ABILITY= ", theta);
    return {delta};
  });

  con.print("FINAL ABILITY= ", theta);
}

}  // namespace irt
