#include "models/lu_solver.h"

namespace irt {

LuStatus LuDecompose(PrintChannel& out, Table2<>& a, int n, Table<>& indx, Single& d) {
  Table<> s(n);  // the reciprocal of the largest magnitude of each row
  d = 1;

  for (int i = 1; i <= n; ++i) {
    Single big = 0;
    for (int j = 1; j <= n; ++j) {
      if (Abs(a(i, j)) > big) big = Abs(a(i, j));
    }
    if (big == 0) {
      out.print("Singlular matrix.");
      return LuStatus::Singular;
    }
    s(i) = 1 / big;
  }

  for (int j = 1; j <= n; ++j) {
    // The upper factor above the diagonal of column j.
    for (int i = 1; i <= j - 1; ++i) {
      Single sum = a(i, j);
      for (int k = 1; k <= i - 1; ++k) sum = sum - a(i, k) * a(k, j);
      a(i, j) = sum;
    }

    // The diagonal and below, each a pivot candidate judged by its size
    // relative to its row; a tie goes to the later row.
    Single big = 0;
    int p = j;
    for (int i = j; i <= n; ++i) {
      Single sum = a(i, j);
      for (int k = 1; k <= j - 1; ++k) sum = sum - a(i, k) * a(k, j);
      a(i, j) = sum;
      Single t = Abs(sum) * s(i);
      if (t >= big) {
        big = t;
        p = i;
      }
    }

    if (p != j) {
      for (int k = 1; k <= n; ++k) {
        Single moved = a(p, k);
        a(p, k) = a(j, k);
        a(j, k) = moved;
      }
      d = -d;
      s(p) = s(j);  // the scale travels with the row that moved down
    }
    indx(j) = p;

    if (a(j, j) == 0) a(j, j) = 1e-20f;
    if (j != n) {
      Single r = 1 / a(j, j);
      for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) * r;
    }
  }
  return LuStatus::Decomposed;
}

void LuBackSubstitute(const Table2<>& a, int n, const Table<>& indx, Table<>& b) {
  // Forward, undoing the permutation on the way; no products are formed for
  // the leading zeros of the permuted right-hand side.
  int f = 0;
  for (int i = 1; i <= n; ++i) {
    int p = Index(indx(i));
    Single sum = b(p);
    b(p) = b(i);
    if (f != 0) {
      for (int j = f; j <= i - 1; ++j) sum = sum - a(i, j) * b(j);
    } else if (sum != 0) {
      f = i;
    }
    b(i) = sum;
  }

  for (int i = n; i >= 1; --i) {
    Single sum = b(i);
    for (int j = i + 1; j <= n; ++j) sum = sum - a(i, j) * b(j);
    b(i) = sum / a(i, i);
  }
}

LuStatus LuInverse(PrintChannel& out, const Table2<>& matrix, LuWorkingSet& set, Single& d) {
  const int n = set.order;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) set.a(i, j) = matrix(i, j);
  }
  if (LuDecompose(out, set.a, n, set.indx, d) == LuStatus::Singular) return LuStatus::Singular;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) set.b(i) = 0;
    set.b(j) = 1;
    LuBackSubstitute(set.a, n, set.indx, set.b);
    for (int i = 1; i <= n; ++i) set.inverse(i, j) = set.b(i);
  }
  return LuStatus::Decomposed;
}

}  // namespace irt
