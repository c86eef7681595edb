/*
 * Runs the ability estimation under RunProgram, building its data afresh inside the callback.
 */
#include "polytomous/gradabil.h"

int main() {
  return irt::RunProgram("gradabil", [](irt::Console& con) {
    irt::BuiltInData data = irt::GradabilData();
    irt::Gradabil(con, data);
  });
}
