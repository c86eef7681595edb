// Ability grids: points X(K) of the ability scale with weights AX(K) that
// stand for the ability distribution in every sum over ability.
#pragma once

#include "console/builtin_data.h"
#include "console/number.h"
#include "console/table.h"

namespace irt {

// Points 1 to `points`: X(K) the ability, AX(K) the weight.
struct AbilityGrid {
  explicit AbilityGrid(int n) : points(n), x(n), ax(n) {}
  int points;
  Table<> x;
  Table<> ax;
};

// X(K) for K = 1 to the number of points, read in order from the data.
void ReadAbilityPoints(BuiltInData& data, AbilityGrid& grid);

// AX(K) = EXP(X(K) * X(K) * (-.5)) / SQR(2 * pi): the standard normal density
// at each point, with pi held in single precision. The weights are left as
// they are, not divided by their sum.
void StandardNormalWeights(AbilityGrid& grid);

}  // namespace irt
