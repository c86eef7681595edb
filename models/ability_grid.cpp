/*
 * Fills an ability grid: points come from the data, weights from a normal density at those points.
 * The points must be read before either weight function runs.
 */
#include "models/ability_grid.h"

namespace irt {

void ReadAbilityPoints(BuiltInData& data, AbilityGrid& grid) {
  for (int k = 1; k <= grid.points; ++k) grid.x(k) = data.ReadNumber();
}

void StandardNormalWeights(AbilityGrid& grid) {
  const Single pi = 3.1415927f;
  for (int k = 1; k <= grid.points; ++k) {
    grid.ax(k) = Exp(grid.x(k) * grid.x(k) * (-.5f)) / Sqr(2 * pi);
  }
}

Single NormalGridWeights(AbilityGrid& grid, Single mean, Single variance) {
  const Single pi = 3.1415927f;
  Single sum = 0;
  for (int k = 1; k <= grid.points; ++k) {
    Ext d = grid.x(k) - mean;
    grid.ax(k) = Exp(d * d / variance * (-.5f)) / Sqr(2 * pi);
    sum = sum + grid.ax(k);
  }
  // The divisor is the complete sum, so this needs a second pass. The constant 1 / SQR(2 * pi)
  // cancels here but remains in the returned sum.
  for (int k = 1; k <= grid.points; ++k) grid.ax(k) = grid.ax(k) / sum;
  return sum;
}

}  // namespace irt
