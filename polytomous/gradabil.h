// gradabil's procedure, run on a data set laid out as its built-in one: for
// each of the five items its slope and three intercepts, then the category
// chosen on each item.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

BuiltInData GradabilData();
void Gradabil(Console& con, BuiltInData& data);

}  // namespace irt
