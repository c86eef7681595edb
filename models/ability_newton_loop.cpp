#include "models/ability_newton_loop.h"

namespace irt {

void CloseAbilityBlock(Console& con, const AbilitySums& s) {
  con.print(tab(5), "NUMERATOR SUM= ", s.numerator, tab(40), "DENOMINATOR SUM = ", s.denominator);
  con.print();
}

Single AbilityNewtonLoop(Console& con, Single theta, const AbilityNewtonLoopSetup& setup) {
  Single nit = 1;
  while (nit <= setup.maxit) {
    con.print();
    con.print("ITERATION= ", nit);
    con.print("ITERATION= ", nit);

    AbilitySums s = setup.sums(theta);
    Single change = s.numerator / s.denominator;
    if (setup.trace_changes) con.print(tab(5), setup.change_label, change);

    // The step limit: no change moves the ability by more than a half.
    if (Abs(change) >= .5f) change = change > 0 ? Single(.5f) : Single(-.5f);
    if (setup.update == AbilityNewtonLoopSetup::Update::AddChange) {
      theta = theta + change;
    } else {
      theta = theta - change;
    }
    if (setup.trace_changes) con.print(setup.theta_label, theta, tab(20), "CHANGE = ", change);

    if (Abs(change) < .05f) return theta;
    // A counter that can no longer grow has run past every cap it could reach.
    if (!Advance(nit)) break;
  }
  con.print(" REACHED MAX ITERATIONS");
  return theta;
}

}  // namespace irt
