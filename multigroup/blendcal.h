// blendcal's procedure, run on a data set laid out as its built-in one: the
// answers of the 58 patterns to the five items, their administered flags,
// their frequencies, the start values ZETA(I,1), ZETA(I,2) and LAMBDA(I) of
// the items, then the ten grid points.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

BuiltInData BlendcalData();
void Blendcal(Console& con, BuiltInData& data);

}  // namespace irt
