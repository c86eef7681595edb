/*
 * Hands the calibration its built-in groups, read in order through one local `data`.
 */
#include "polytomous/nomcal.h"

int main() {
  return irt::RunProgram("nomcal", [](irt::Console& con) {
    irt::BuiltInData data = irt::NomcalData();
    irt::Nomcal(con, data);
  });
}
