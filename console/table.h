// Arrays of single-precision values with subscripts from 0 to a bound, as the
// programs dimension them (most use them from 1). A subscript outside the
// bounds ends the program; the test is inline, its fault path out of line.
#pragma once

#include <vector>

#include "console/number.h"

namespace irt {

// Stores arrays of one, two or three dimensions, each in one flat vector whose cells start
// value-initialised. Both forms of operator() go through the table's own Check, which turns the
// subscripts into an offset or calls Fault with the place taken from the default argument. A bound
// of 10 gives 11 cells, 0 to 10.
template <class T = Single>
class Table {
 public:
  explicit Table(int bound) : n_(bound + 1), cells_(n_) {}
  T& operator()(int i, Where w = Where::current()) { return cells_[Check(i, w)]; }
  const T& operator()(int i, Where w = Where::current()) const { return cells_[Check(i, w)]; }
  int bound() const { return n_ - 1; }

 private:
  std::size_t Check(int i, const Where& w) const {
    // One unsigned comparison tests both bounds.
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n_)) [[unlikely]] {
      Fault("Unprintable error", w);
    }
    return static_cast<std::size_t>(i);
  }
  // Stands before cells_ because members are initialised in the order of declaration, and cells_
  // takes its size from it.
  int n_;
  std::vector<T> cells_;
};

template <class T = Single>
class Table2 {
 public:
  Table2(int bound1, int bound2) : n1_(bound1 + 1), n2_(bound2 + 1), cells_(n1_ * n2_) {}
  T& operator()(int i, int j, Where w = Where::current()) { return cells_[Check(i, j, w)]; }
  const T& operator()(int i, int j, Where w = Where::current()) const {
    return cells_[Check(i, j, w)];
  }

 private:
  std::size_t Check(int i, int j, const Where& w) const {
    // Each subscript is tested by itself: with n2_ at 5, (0, 7) would otherwise land on the cell
    // of (1, 2).
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n1_) ||
        static_cast<unsigned>(j) >= static_cast<unsigned>(n2_)) [[unlikely]] {
      Fault("Unprintable error", w);
    }
    // The last subscript runs fastest: with bounds 3 and 4, (2, 3) is cell 2 * 5 + 3 = 13 of 20.
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(n2_) + j;
  }
  int n1_, n2_;
  std::vector<T> cells_;
};

template <class T = Single>
class Table3 {
 public:
  Table3(int bound1, int bound2, int bound3)
      : n1_(bound1 + 1), n2_(bound2 + 1), n3_(bound3 + 1), cells_(n1_ * n2_ * n3_) {}
  T& operator()(int i, int j, int k, Where w = Where::current()) {
    return cells_[Check(i, j, k, w)];
  }
  const T& operator()(int i, int j, int k, Where w = Where::current()) const {
    return cells_[Check(i, j, k, w)];
  }

 private:
  std::size_t Check(int i, int j, int k, const Where& w) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n1_) ||
        static_cast<unsigned>(j) >= static_cast<unsigned>(n2_) ||
        static_cast<unsigned>(k) >= static_cast<unsigned>(n3_)) [[unlikely]] {
      Fault("Unprintable error", w);
    }
    // With bounds 1, 2 and 3 the last cell (1, 2, 3) is (1 * 3 + 2) * 4 + 3 = 23, of 24.
    return (static_cast<std::size_t>(i) * static_cast<std::size_t>(n2_) + j) *
               static_cast<std::size_t>(n3_) + k;
  }
  int n1_, n2_, n3_;
  std::vector<T> cells_;
};

}  // namespace irt
