/*
 * Tells whether an answer counts as yes under the caller's rule.
 */
#include "console/trace_dialogue.h"

namespace irt {

bool IsYes(std::string_view answer, YesAnswers yes) {
  // Even "n" is a yes here.
  if (yes == YesAnswers::AllButCapitalN) return answer != "N";
  return answer == "Y" || (yes == YesAnswers::CapitalOrSmallY && answer == "y");
}

}  // namespace irt
