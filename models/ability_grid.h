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

// The weights of a normal ability distribution of this mean and variance,
// made to sum to 1: AX(K) = EXP((X(K) - mean)^2 / variance * (-.5)) /
// SQR(2 * pi), stored and added to the sum, which is stored; then every
// AX(K) = AX(K) / sum. Returns the sum. (With a variance of 1 the division
// by it is exact, so the order of it and the factor -.5 does not matter.)
Single NormalGridWeights(AbilityGrid& grid, Single mean, Single variance);

}  // namespace irt
