/*
 * Runs the procedure on its built-in data and exits with RunProgram's result.
 */
#include "polytomous/nomabil.h"

int main() {
  return irt::RunProgram("nomabil", [](irt::Console& con) {
    irt::BuiltInData data = irt::NomabilData();
    irt::Nomabil(con, data);
  });
}
