/*
 * Runs the item calibration under RunProgram, whose result becomes the exit status.
 */
#include "polytomous/gradecal.h"

int main() {
  return irt::RunProgram("gradecal", [](irt::Console& con) {
    irt::BuiltInData data = irt::GradecalData();
    irt::Gradecal(con, data);
  });
}
