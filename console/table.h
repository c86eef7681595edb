// Arrays of single-precision values with subscripts from 0 to a bound, as the
// programs dimension them (most use them from 1).
#pragma once

#include <vector>

#include "console/number.h"

namespace irt {

template <class T = Single>
class Table {
 public:
  explicit Table(int bound) : cells_(bound + 1) {}
  T& operator()(int i, Where w = Where::current()) { return cells_[Check(i, w)]; }
  const T& operator()(int i, Where w = Where::current()) const { return cells_[Check(i, w)]; }
  int bound() const { return static_cast<int>(cells_.size()) - 1; }

 private:
  std::size_t Check(int i, const Where& w) const {
    if (i < 0 || i >= static_cast<int>(cells_.size())) Fault("Unprintable error", w);
    return static_cast<std::size_t>(i);
  }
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
    if (i < 0 || i >= n1_ || j < 0 || j >= n2_) Fault("Unprintable error", w);
    return static_cast<std::size_t>(i) * n2_ + j;
  }
  int n1_, n2_;
  std::vector<T> cells_;
};

}  // namespace irt
