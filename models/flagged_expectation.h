// The E-step of marginal calibration from response patterns whose rows carry
// administered flags: a row's likelihood at a grid point is the product of
// the probabilities of its answers to the items it was given, and the
// expected counts of an item are summed over the rows that were given it.
//
// One table serves one group of examinees over its own grid. The grid weights
// come first (NormalGridWeights of models/ability_grid.h, at the group's mean
// and variance), then PatternLikelihoods, then ExpectedCountsAt for every item
// and point. The answers themselves stay with the program: it hands in the
// probability of an observed answer (a keyed answer or a category, traced as
// it likes) and the multiplier of a row's correct count (the 0/1 answer, or
// the indicator of a category).
//
// Every value is stored in single precision where the formulas below store
// it, each expression evaluated left to right as written.
#pragma once

#include <functional>

#include "console/number.h"
#include "console/table.h"
#include "models/ability_grid.h"

namespace irt {

// Per pattern row and item, 1 when the item was given in that row and 0 when
// it was not. A 0 leaves the item out of the row's likelihood and out of the
// item's expected counts.
struct AdministeredFlags {
  AdministeredFlags(int patterns, int items) : v(patterns, items) {}
  bool Given(int l, int i) const { return v(l, i) != 0; }
  Table2<> v;  // V(L,I)
};

// A PatternTable with administered flags, its grid, and the tables that the
// likelihood pass fills, indexed from 1.
struct FlaggedPatternTable {
  FlaggedPatternTable(int patterns, int items, int points);

  int patterns, items, points;
  AdministeredFlags given;  // V(L,I)
  Table<> r;                // R(L): frequency of pattern L
  AbilityGrid grid;         // X(Q), AX(Q)
  Table2<> lx;              // LX(L,Q): PatternLikelihood
  Table<> pb;               // PB(L): PatternProbability
};

// The probability of row L's observed answer to item I at grid point Q under
// the caller's current parameters; asked only where the row was given I.
using ObservedAnswerProbability = std::function<Single(int l, int i, int q)>;

// Every LX(L,Q) = 1 and PB(L) = 0; then, row by row: for I = 1 to the items
// and, within each, Q = 1 to the points, where row L was given item I,
// LX(L,Q) = LX(L,Q) x the observed answer's probability; then PB(L) = 0 and
// PB(L) = LX(L,Q) x AX(Q) + PB(L) for Q = 1 to the points.
void PatternLikelihoods(FlaggedPatternTable& t, const ObservedAnswerProbability& observed);

// The multiplier of row L's term in a correct count: its 0/1 answer to the
// item, or its indicator of the category counted.
using RowAnswer = std::function<Single(int l)>;

struct ExpectedCount {
  Single rb;  // RB: expected number of correct answers (or of the category)
  Single nb;  // NB: expected number of examinees who took the item
};

// The counts of item I at point Q, both from 0, over the rows L = 1 to the
// patterns that were given item I:
//   RB = answer(L) x R(L) x LX(L,Q) x AX(Q) / PB(L) + RB
//   NB = R(L) x LX(L,Q) x AX(Q) / PB(L) + NB
// Each term is the row's frequency times its posterior weight at the point.
// An item that no row was given has counts 0.
ExpectedCount ExpectedCountsAt(const FlaggedPatternTable& t, int i, int q, const RowAnswer& answer);

}  // namespace irt
