/*
 * Multiplies answer probabilities into row likelihoods over the grid, then turns these into an
 * item's expected counts, which read lx and pb as the likelihood pass left them, so that pass must
 * run again whenever the grid weights or the probabilities change.
 */
#include "models/flagged_expectation.h"

namespace irt {

FlaggedPatternTable::FlaggedPatternTable(int patterns, int items, int points)
    : patterns(patterns),
      items(items),
      points(points),
      given(patterns, items),
      r(patterns),
      grid(points),
      lx(patterns, points),
      pb(patterns) {}

void PatternLikelihoods(FlaggedPatternTable& t, const ObservedAnswerProbability& observed) {
  for (int l = 1; l <= t.patterns; ++l) {
    t.pb(l) = 0;
    for (int q = 1; q <= t.points; ++q) t.lx(l, q) = 1;
  }
  for (int l = 1; l <= t.patterns; ++l) {
    for (int i = 1; i <= t.items; ++i) {
      // A row given no item at all keeps likelihood 1 at every point, so its pb is the plain sum
      // of the grid weights.
      if (!t.given.Given(l, i)) continue;
      for (int q = 1; q <= t.points; ++q) t.lx(l, q) = t.lx(l, q) * observed(l, i, q);
    }
    t.pb(l) = 0;
    for (int q = 1; q <= t.points; ++q) t.pb(l) = t.lx(l, q) * t.grid.ax(q) + t.pb(l);
  }
}

ExpectedCount ExpectedCountsAt(const FlaggedPatternTable& t, int i, int q,
                               const RowAnswer& answer) {
  ExpectedCount c{0, 0};
  for (int l = 1; l <= t.patterns; ++l) {
    if (!t.given.Given(l, i)) continue;
    c.rb = answer(l) * t.r(l) * t.lx(l, q) * t.grid.ax(q) / t.pb(l) + c.rb;
    c.nb = t.r(l) * t.lx(l, q) * t.grid.ax(q) / t.pb(l) + c.nb;
  }
  return c;
}

}  // namespace irt
