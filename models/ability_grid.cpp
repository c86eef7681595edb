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

}  // namespace irt
