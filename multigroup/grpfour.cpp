// grpfour: two-group calibration of four items that both groups take in
// full; 374 examinees in group 1 and 285 in the reference group 2.
//
// Asks whether to trace everything; prints every cycle's items and group-1
// mean, then the fit report, and ends silently.
#include "console/builtin_data.h"
#include "console/console.h"
#include "multigroup/two_group.h"

using namespace irt;

namespace {

BuiltInData data{
    // U(1,L,I) and U(2,L,I): the same sixteen patterns in both groups.
    "0,0,0,0, 0,0,0,1, 1,0,0,0, 1,0,0,1, 0,1,0,0, 0,1,0,1, 0,0,1,0, 0,0,1,1",
    "1,1,0,0, 1,1,0,1, 1,0,1,0, 1,0,1,1, 0,1,1,0, 0,1,1,1, 1,1,1,0, 1,1,1,1",
    "0,0,0,0, 0,0,0,1, 1,0,0,0, 1,0,0,1, 0,1,0,0, 0,1,0,1, 0,0,1,0, 0,0,1,1",
    "1,1,0,0, 1,1,0,1, 1,0,1,0, 1,0,1,1, 0,1,1,0, 0,1,1,1, 1,1,1,0, 1,1,1,1",
    // V(1,L,I) and V(2,L,I): every item given in every row.
    "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1",
    "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1",
    "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1",
    "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1",
    // X(1,Q), X(2,Q).
    "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
    "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
    // R(1,L), R(2,L).
    "29, 7, 50, 30, 15, 4, 6, 0, 67, 63, 12, 10, 2, 6, 22, 51",
    "22, 10, 30, 27, 13, 14, 1, 1, 24, 54, 5, 8, 1, 8, 10, 57",
};

}  // namespace

int main() {
  return RunProgram("grpfour", [](Console& con) { TwoGroupCalibration(con, data, 4); });
}
