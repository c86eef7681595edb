// grpfive: two-group calibration of five items in an anchor design. Items 1
// to 3 are given to both groups, item 4 to group 2 only and item 5 to group 1
// only; 374 examinees in group 1 and 285 in the reference group 2.
//
// Asks whether to trace everything; prints every cycle's items and group-1
// mean, then the fit report, and ends silently.
#include "console/builtin_data.h"
#include "console/console.h"
#include "multigroup/two_group.h"

using namespace irt;

namespace {

BuiltInData data{
    // U(1,L,I): group 1's patterns, items 1 to 5 (item 4 not given).
    "0,0,0,0,0, 0,0,0,0,1, 1,0,0,0,0, 1,0,0,0,1, 0,1,0,0,0, 0,1,0,0,1, 0,0,1,0,0, 0,0,1,0,1",
    "1,1,0,0,0, 1,1,0,0,1, 1,0,1,0,0, 1,0,1,0,1, 0,1,1,0,0, 0,1,1,0,1, 1,1,1,0,0, 1,1,1,0,1",
    // U(2,L,I): group 2's patterns (item 5 not given).
    "0,0,0,0,0, 0,0,0,1,0, 1,0,0,0,0, 1,0,0,1,0, 0,1,0,0,0, 0,1,0,1,0, 0,0,1,0,0, 0,0,1,1,0",
    "1,1,0,0,0, 1,1,0,1,0, 1,0,1,0,0, 1,0,1,1,0, 0,1,1,0,0, 0,1,1,1,0, 1,1,1,0,0, 1,1,1,1,0",
    // V(1,L,I): every row of group 1 was given items 1, 2, 3 and 5.
    "1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1",
    "1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1, 1,1,1,0,1",
    // V(2,L,I): every row of group 2 was given items 1 to 4.
    "1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0",
    "1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0, 1,1,1,1,0",
    // X(1,Q), X(2,Q).
    "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
    "-4.5, -3.5, -2.5, -1.5, -.5, .5, 1.5, 2.5, 3.5, 4.5",
    // R(1,L), R(2,L).
    "29, 7, 50, 30, 15, 4, 6, 0, 67, 63, 12, 10, 2, 6, 22, 51",
    "22, 10, 30, 27, 13, 14, 1, 1, 24, 54, 5, 8, 1, 8, 10, 57",
};

}  // namespace

int main() {
  return RunProgram("grpfive", [](Console& con) { TwoGroupCalibration(con, data, 5); });
}
