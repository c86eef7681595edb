// gradecal's procedure, run on a data set laid out as its built-in one: the
// seven abilities, the seven group sizes, the four category counts of each
// group in turn, and the three start intercepts.
#pragma once

#include "console/builtin_data.h"
#include "console/console.h"

namespace irt {

BuiltInData GradecalData();
void Gradecal(Console& con, BuiltInData& data);

}  // namespace irt
