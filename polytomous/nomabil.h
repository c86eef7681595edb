// nomabil's procedure, run on a data set laid out as its built-in one: the
// intercepts and slopes of each of the five items category by category, then
// the five chosen categories.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

BuiltInData NomabilData();
void Nomabil(Console& con, BuiltInData& data);

}  // namespace irt
