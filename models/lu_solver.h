// The general square-matrix inverse: Crout's LU decomposition of a row
// permutation of the matrix, with implicit-scaling partial pivoting, and the
// forward and back substitution that solves the decomposed system for one
// right-hand side. Everything belongs to the caller and is passed by
// reference; rows and columns 1 to n are used, row and column 0 never.
#pragma once

#include "console/number.h"
#include "console/print_channel.h"
#include "console/table.h"

namespace irt {

enum class LuStatus {
  Decomposed,  // a holds the decomposition
  Singular,    // a row of zeros: "Singlular matrix." was written, a is untouched
};

// Replaces a(1..n, 1..n) by the decomposition of its row permutation: the
// upper factor on and above the diagonal, the lower factor (whose unit
// diagonal is not stored) below it. indx(j) is the row exchanged with row j
// at step j, and d ends at +1 for an even and -1 for an odd number of
// exchanges. A row of zeros writes the line "Singlular matrix." and returns
// before anything in a or indx has changed, with d = +1. A pivot that is
// exactly 0 after elimination becomes 1E-20 without a message.
LuStatus LuDecompose(PrintChannel& out, Table2<>& a, int n, Table<>& indx, Single& d);

// Solves A x = b for the matrix A that LuDecompose decomposed into a, with
// its indx; b(1..n) is replaced by x. a and indx are not changed, so further
// right-hand sides can follow.
void LuBackSubstitute(const Table2<>& a, int n, const Table<>& indx, Table<>& b);

// The tables an inversion of order n works in, kept by the caller for its
// whole run: the matrix to decompose, its permutation record, the
// right-hand side and the inverse.
struct LuWorkingSet {
  LuWorkingSet(int order, int inverse_columns, int rhs_bound)
      : order(order), a(order, order), indx(order), b(rhs_bound),
        inverse(order, inverse_columns) {}
  int order;
  Table2<> a;
  Table<> indx;
  Table<> b;
  Table2<> inverse;
};

// The inverse of matrix(1..n, 1..n) into set.inverse, n being set.order:
// the matrix is copied into set.a, decomposed once, and each unit column j in
// turn is solved for and copied into column j of the inverse. After a
// Singular decomposition nothing is solved and the inverse is left as it was.
LuStatus LuInverse(PrintChannel& out, const Table2<>& matrix, LuWorkingSet& set, Single& d);

}  // namespace irt
