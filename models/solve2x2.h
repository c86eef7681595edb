// The 2 x 2 systems of the suite, solved explicitly: by Cramer's rule, or
// through the explicit inverse, the adjugate divided by the determinant.
// The caller forms the determinant and hands it in, since most programs
// print it or test it before they divide by it. Every result is stored in
// single precision; a zero determinant is the "Division by zero" of the
// division, reported at the caller's statement.
#pragma once

#include "console/number.h"

namespace irt {

// The matrix by rows: (a11 a12 / a21 a22).
struct Matrix2x2 {
  Single a11, a12, a21, a22;
};

// a11 x a22 - a12 x a21.
Single Determinant2x2(const Matrix2x2& m, Where where = Where::current());

struct Solution2x2 {
  Single x1, x2;
};

// Cramer's rule for m (x1, x2) = (r1, r2):
// x1 = (r1 x a22 - r2 x a12) / det, x2 = (a11 x r2 - a21 x r1) / det.
Solution2x2 Solve2x2(const Matrix2x2& m, Single det, Single r1, Single r2,
                     Where where = Where::current());

// The explicit inverse: (a22 / det, -a12 / det / -a21 / det, a11 / det).
Matrix2x2 Inverse2x2(const Matrix2x2& m, Single det, Where where = Where::current());

}  // namespace irt
