/*
 * Fetches the built-in data and runs the calibration on it under RunProgram.
 */
#include "multigroup/blendcal.h"

int main() {
  return irt::RunProgram("blendcal", [](irt::Console& con) {
    irt::BuiltInData data = irt::BlendcalData();
    irt::Blendcal(con, data);
  });
}
