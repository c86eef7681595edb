/*
 * Inverts in place, using one scratch column h per pass; for n = 1 and m = 4, h is .5, the pass
 * leaves -.25 and the sign change gives .25.
 */
#include "models/sweep_inverse.h"

namespace irt {

bool SweepInverse(Console& con, Table2<>& m, int n) {
  Table<> h(n);
  for (int pass = 1; pass <= n; ++pass) {
    if (!(m(1, 1) + -1E-6f > 0)) {
      con.print("THE MATRIX IS SINGULAR,VERY NEAR SINGULAR,OR INDEFINITE");
      return false;
    }
    Single root = Sqr(m(1, 1));
    for (int k = 1; k <= n - 1; ++k) h(k) = m(k + 1, 1) / root;
    h(n) = 1 / root;
    // Every element read here still holds its value from before the pass.
    for (int l = 1; l <= n - 1; ++l) {
      for (int k = 1; k <= n - 1; ++k) m(k, l) = m(k + 1, l + 1) - h(k) * h(l);
    }
    // The last column and row are written after the shift, which still reads their old values.
    for (int k = 1; k <= n; ++k) m(k, n) = -h(k) * h(n);
    for (int l = 1; l <= n - 1; ++l) m(n, l) = m(l, n);
  }
  for (int l = 1; l <= n; ++l) {
    for (int k = 1; k <= n; ++k) m(k, l) = -m(k, l);
  }
  return true;
}

}  // namespace irt
