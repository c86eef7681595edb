// The start-up questions that set a program's trace switches. The first
// question traces everything: a yes to it switches every trace on and skips
// the others; otherwise each further question switches on its own trace.
// A switch holds -1 when off and 0 when on.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace irt {

// Which answers are yes: exact text equality, letter case included.
enum class YesAnswers {
  CapitalY,         // "Y" only
  CapitalOrSmallY,  // "Y" or "y"
  AllButCapitalN    // everything but "N", the empty answer included
};

bool IsYes(std::string_view answer, YesAnswers yes);

// Asks the questions in order and returns the switches in the same order.
// The first question takes `all_yes` as its yes, the others `yes`.
template <std::size_t N>
std::array<Single, N> TraceDialogue(Console& con, YesAnswers all_yes, YesAnswers yes,
                                    const std::string_view (&prompts)[N]) {
  std::array<Single, N> switches;
  switches.fill(-1);
  if (IsYes(con.AskText(prompts[0]), all_yes)) {
    switches.fill(0);
    return switches;
  }
  for (std::size_t i = 1; i < N; ++i) {
    if (IsYes(con.AskText(prompts[i]), yes)) switches[i] = 0;
  }
  return switches;
}

// The same with one yes for every question.
template <std::size_t N>
std::array<Single, N> TraceDialogue(Console& con, YesAnswers yes,
                                    const std::string_view (&prompts)[N]) {
  return TraceDialogue(con, yes, yes, prompts);
}

}  // namespace irt
