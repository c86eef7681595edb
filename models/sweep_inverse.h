// The inverse of a symmetric positive-definite matrix, formed in place by n
// square-root pivot passes. Each pass pivots on the current element (1,1)
// and moves that parameter to the last place, so that after n passes the
// parameters stand in their first order again and the matrix holds the
// negative of the inverse; a final change of sign gives the inverse.
#pragma once

#include "console/console.h"
#include "console/table.h"

namespace irt {

// Inverts m(1..n, 1..n) in place. The matrix must be symmetric and held in
// full, both triangles: the passes read both.
//
// A pass goes on only while its element (1,1) exceeds the single-precision
// value of 1E-6. When one does not (the SingularMatrixError), the line
// "THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE" is printed, no
// further pass and no change of sign is made, the matrix keeps what the
// completed passes left, and the result is false. Otherwise the result is
// true and the matrix holds the inverse. Only that line is printed: what
// follows a failure, and any dump of the inverse, is the caller's.
bool SweepInverse(Console& con, Table2<>& m, int n);

}  // namespace irt
