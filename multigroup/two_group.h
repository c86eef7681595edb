// Marginal maximum-likelihood calibration of the items of a test taken by two
// groups of examinees, in 25 EM cycles. Each group has its own table of 16
// response patterns with administered flags and its own ten-point ability
// grid. Group 2 is the reference group, standard normal; the mean of group 1
// is estimated again in every cycle and centres that group's grid weights in
// the next. After the last cycle the fit report lists every pattern's
// observed and expected frequency and the likelihood-ratio fit of each group
// and of both together.
//
// grpfive and grpfour run this one procedure, each with its own item count
// and built-in data: the answers U(G,L,I), then the flags V(G,L,I) (for
// G = 1 to 2, L = 1 to 16, the item changing fastest), then the grid points
// X(G,Q) of group 1 and of group 2, then the frequencies R(G,L) of group 1
// and of group 2.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

void TwoGroupCalibration(Console& con, BuiltInData& data, int items);

}  // namespace irt
