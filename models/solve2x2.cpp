/*
 * Forms the determinant, solution and inverse in extended precision, rounding each result once
 * when it is stored; det must belong to the same matrix.
 */
#include "models/solve2x2.h"

namespace irt {

Single Determinant2x2(const Matrix2x2& m, Where where) {
  return Single(Ext(m.a11, where) * m.a22 - Ext(m.a12, where) * m.a21, where);
}

Solution2x2 Solve2x2(const Matrix2x2& m, Single det, Single r1, Single r2, Where where) {
  Solution2x2 s;
  // For (2 1 / 4 3), det 2 and right-hand side (3, 7), x1 = (9 - 7) / 2 = 1.
  s.x1 = Single((Ext(r1, where) * m.a22 - Ext(r2, where) * m.a12) / det, where);
  s.x2 = Single((Ext(m.a11, where) * r2 - Ext(m.a21, where) * r1) / det, where);
  return s;
}

Matrix2x2 Inverse2x2(const Matrix2x2& m, Single det, Where where) {
  Matrix2x2 inverse;
  inverse.a11 = Single(Ext(m.a22, where) / det, where);
  inverse.a12 = Single(-Ext(m.a12, where) / det, where);
  inverse.a21 = Single(-Ext(m.a21, where) / det, where);
  inverse.a22 = Single(Ext(m.a11, where) / det, where);
  return inverse;
}

}  // namespace irt
