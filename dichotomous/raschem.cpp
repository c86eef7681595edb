// raschem: marginal maximum-likelihood difficulties of five items and the
// slope they share, from examinees grouped by raw score, by EM cycles. Each
// cycle's M-step refits one parameter at a time by Newton steps: every
// difficulty in turn with the slope held, then the slope with the new
// difficulties held.
//
// Asks whether to trace every Newton step and how many EM cycles to run at
// most; ends silently after the cycle that converges or the last cycle.
#include "console/console.h"
#include "models/score_group_em.h"

using namespace irt;
using namespace irt::rasch_em;

namespace {

// At most m.cap Newton steps on one parameter, each from the derivatives at
// its current value, ending after the first step below m.tolerance. `sums`
// gives the derivatives, `row` traces a step with the iteration number.
template <class Sums, class Row>
void OneParameterLoop(const MStepInput& m, Single& value, Sums sums, Row row) {
  Single n = 1;
  for (;;) {
    ParameterDerivatives d = sums();
    if (m.trace == 0) row(n, d);
    Ext change = d.first / d.second;
    value = value - change;
    if (Abs(change) < m.tolerance || !Advance(n) || n > m.cap) return;
  }
}

// The M-step: the five difficulties, then the slope; the estimates always.
void OneParameterNewton(const MStepInput& m) {
  Console& con = m.con;
  RaschItemSet& s = m.items;
  if (m.trace == 0) {
    con.print();
    con.print("   ITERATION           I        B(I)       DB(I)      DDB(I)");
  }
  for (int i = 1; i <= kItems; ++i) {
    OneParameterLoop(
        m, s.b(i), [&] { return DifficultyDerivatives(m, i); },
        [&](Single n, const ParameterDerivatives& d) {
          con.print(Using{"######.#####"}, n, Single(i), s.b(i), d.first, d.second);
        });
  }
  if (m.trace == 0) {
    con.print();
    con.print("   ITERATION           A          DA         DDA");
  }
  OneParameterLoop(
      m, s.a, [&] { return SlopeDerivatives(m); },
      [&](Single n, const ParameterDerivatives& d) {
        con.print(Using{"######.#####"}, n, s.a, d.first, d.second);
      });
  EstimateList(con, s);
}

}  // namespace

int main() {
  return RunProgram("raschem", [](Console& con) { ScoreGroupEm(con, OneParameterNewton); });
}
