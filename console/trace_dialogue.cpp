#include "console/trace_dialogue.h"

namespace irt {

bool IsYes(std::string_view answer, YesAnswers yes) {
  return answer == "Y" || (yes == YesAnswers::CapitalOrSmallY && answer == "y");
}

}  // namespace irt
