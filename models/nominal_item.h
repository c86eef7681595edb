// The nominal response model: an item of three unordered categories, each
// with its own intercept and slope. The probability of a category is the
// exponential of its deviate over the sum of the three exponentials. Both
// nominal programs express an item in its contrasts, the differences between
// category 1 and each other category, which alone fix the probabilities.
//
// Also the frame that the two nominal programs share: their trace questions
// and settings line, and their scoring loop with its banners, convergence
// test and limit message.
#pragma once

#include <functional>
#include <vector>

#include "console/console.h"
#include "console/number.h"
#include "console/table.h"

namespace irt {

inline constexpr int kNominalCategories = 3;  // NCAT

// Intercepts C(1..3) and slopes A(1..3) by category.
struct NominalItem {
  Table<> c{kNominalCategories};
  Table<> a{kNominalCategories};
};

// The working values of one evaluation: the deviates Z(K), their
// exponentials EZ(K), their sum D and the probabilities P(K).
struct NominalProbabilities {
  Table<> z{kNominalCategories};
  Table<> ez{kNominalCategories};
  Single d = 0;
  Table<> p{kNominalCategories};
};

// The category probabilities of `item` at ability `theta`. With `trace` on it
// prints "EVALUATE MULTIVARIATE LOGISTIC FUNCTION", then per category
//   TAB(5) "CPT= "; C(K); " A= "; A(K); " THETA= "; THETA
//   TAB(5) "Z("; K; ")= "; Z(K); "EZ= "; EZ(K); "D="; D   (the running sum)
// and then per category TAB(10) "P("; K; ")= "; P(K).
NominalProbabilities MultivariateLogistic(Console& con, const NominalItem& item, Single theta,
                                          bool trace);

// CP(h) = C(1) - C(h + 1) and AP(h) = A(1) - A(h + 1), h = 1, 2.
struct ContrastParameters {
  Table<> cp{2};
  Table<> ap{2};
};

// Which number the contrast lines show. Calibrating one item, each line shows
// its contrast number h: "CP("; h; ")= "; CP(h); " A(I"; h; ")="; AP(h).
// Scoring several items, both lines of an item show the item's number I:
// "CP("; I; ")= "; CP(I,h); " A("; I; ")="; AP(I,h).
struct ContrastTrace {
  bool on = false;
  int item = 0;  // 0: the contrast number; otherwise this item number
};

// The contrasts of `item`, each line traced as soon as its pair is formed.
ContrastParameters FormContrastParameters(Console& con, const NominalItem& item,
                                          const ContrastTrace& trace);

// The intercepts and slopes, each set summing to zero, that have these
// contrasts: C(1) = (CP(1) + CP(2)) / 3, C(2) = (CP(2) - 2 CP(1)) / 3,
// C(3) = (CP(1) - 2 CP(2)) / 3, and the slopes alike, stored in that order.
void ParametersFromContrasts(const ContrastParameters& contrasts, NominalItem& item);

// The trace switches of a nominal program, -1 off and 0 on.
struct NominalSwitches {
  Single all;
  Single mle;
};

// "TRACE ALL? Y/N " and "TRACE MLE? Y/N " (only an exact "Y" is yes, and a
// yes to the first switches both on), then the settings line
// " ALL   MLE   MAX CYCLES" and TAB(3); ALL; TAB(9); MLE; TAB(17); MAXIT.
NominalSwitches NominalDialogue(Console& con, Single maxit);

// At most `maxit` cycles, each opened by an empty line and
// "MLE ITERATION "; IT. `cycle` runs one and returns the changes it applied;
// the loop ends as soon as every change is at most .05 in absolute value.
// When the last cycle ends without that, "REACHED MAXIMUM ITERATIONS".
void NominalScoringLoop(Console& con, int maxit, const std::function<std::vector<Single>()>& cycle);

}  // namespace irt
