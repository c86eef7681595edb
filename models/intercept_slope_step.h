// One Fisher-scoring iteration on the intercept and slope of an item whose
// deviate is intercept + slope x ability, from counts at known ability
// points, written as weighted least squares. The six weighted sums are formed
// point by point and the 2 x 2 normal equations are solved by Cramer's rule.
// The caller adds the changes to the item and prints its own traces from the
// observer.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/number.h"
#include "console/table.h"

namespace irt {

// One point of the step: its ability, its observed proportion, the model
// probability, the weight and the working residual.
struct ScoringPoint {
  int i;
  Single x, pi, phat, w, v;
};

// The products of one point and the running sums after they are added.
struct ScoringSums {
  Single p1, p2, p3, p4, p5, p6;
  Single sfw, sfwv, sfwx, sfwxv, sfwx2, sfwv2;
};

struct InterceptSlopeResult {
  enum class Outcome { WeightFailure, DeterminantFailure, Changes };
  Outcome outcome = Outcome::WeightFailure;
  ScoringSums sums{};  // the sums over all points used
  Single denominator;
  Single intercept_change;
  Single slope_change;
};

struct InterceptSlopeObserver {
  // after V is formed, for each point used
  std::function<void(const ScoringPoint&)> point;
  // after the point's products are added to the sums
  std::function<void(const ScoringPoint&, const ScoringSums&)> added;
};

// The printed labels of the point lines of a traced step: each program names
// the probability, the products and the sums in its own words.
struct ScoringTraceLabels {
  std::string_view phat;                      // before P HAT
  std::string_view p1, p2, p3, p4, p5, p6;    // before the products
  std::string_view sw, swv, swx, swxv, swx2, swv2;  // before the running sums
};

// An observer that prints the six lines of every point used:
//   "X("; I; ")= "; X(I); TAB(17) "PI= "; PI; TAB(30) phat; P HAT
//   TAB(17) "W= "; W; TAB(40) "V= "; V
//   TAB(5) p1; P1; TAB(25) p2; P2; TAB(40) p3; P3   (and likewise P4 to P6)
//   TAB(5) sw; SW; TAB(25) swv; SWV; TAB(45) swx; SWX   (and the other three)
InterceptSlopeObserver ScoringTrace(Console& con, const ScoringTraceLabels& labels);

// Points 1 to n: ability x(I), size f(I), number correct r(I). A point of
// size 0 or of weight below 9E-07 is skipped.
InterceptSlopeResult InterceptSlopeStep(int n, const Table<>& x, const Table<>& f,
                                        const Table<>& r, Single intercept, Single slope,
                                        const InterceptSlopeObserver& observer = {});

}  // namespace irt
