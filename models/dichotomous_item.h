// Response functions of dichotomous items that several programs share.
#pragma once

#include "console/number.h"

namespace irt {

// P and Q of the keyed answer.
struct ResponseProbability {
  Single p;
  Single q;
};

// A DifficultyDiscriminationItem (difficulty b, discrimination a) at ability
// x: deviate = (-a)(x - b) stored, P = 1 / (EXP(deviate) + 1), Q = 1 - P.
ResponseProbability ItemResponseFunction(Single b, Single a, Single x);

// The starting difficulty of an item answered correctly by s of n examinees:
// the log of the ratio of wrong to correct answers.
inline Single LogOddsStart(Single n, Single s) { return Log((n - s) / s); }

}  // namespace irt
