// nomcal's procedure, run on a data set laid out as its built-in one: the
// start intercepts and slopes category by category, the seven abilities,
// then each group's size and its three category counts.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

BuiltInData NomcalData();
void Nomcal(Console& con, BuiltInData& data);

}  // namespace irt
