// The scoring loop on one examinee's ability when the item parameters are
// known: at most a set number of iterations, each opened by its banner, in
// which the program forms its derivative sums at the current ability, the
// change is their ratio held within +-0.5, the ability moves by it, and the
// loop ends once a held change is below 0.05. A loop that reaches its cap says
// so. The program supplies its sums (with their traces), whether the change is
// added or subtracted, the switch of the change lines and their labels.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/number.h"

namespace irt {

// The sums of one iteration: the numerator is the first derivative, the
// denominator the information or the second derivative.
struct AbilitySums {
  Single numerator = 0;
  Single denominator = 0;
};

struct AbilityNewtonLoopSetup {
  enum class Update {
    AddChange,       // a Fisher-scoring step on the information
    SubtractChange,  // a Newton step on the (negative) second derivative
  };

  Single maxit;  // the iteration cap as typed; 0 or less runs no iteration
  Update update = Update::AddChange;
  bool trace_changes = false;       // print the two change lines
  std::string_view change_label;    // before the change as computed
  std::string_view theta_label;     // before the ability after the update
  // The sums at the ability of the iteration's start, with their traces.
  std::function<AbilitySums(Single theta)> sums;
};

// The end of a trace block: the line of the running sums,
// TAB(5) "NUMERATOR SUM= "; numerator; TAB(40) "DENOMINATOR SUM = "; denominator,
// then an empty line.
void CloseAbilityBlock(Console& con, const AbilitySums& s);

// Runs the loop from `theta` and returns the ability reached.
Single AbilityNewtonLoop(Console& con, Single theta, const AbilityNewtonLoopSetup& setup);

}  // namespace irt
