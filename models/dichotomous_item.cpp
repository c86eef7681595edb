/*
 * Logistic response curve: at x = b the deviate is 0, giving P = Q = .5.
 */
#include "models/dichotomous_item.h"

namespace irt {

ResponseProbability ItemResponseFunction(Single b, Single a, Single x) {
  Single deviate = (-a) * (x - b);
  ResponseProbability r;
  r.p = 1 / (Exp(deviate) + 1);
  r.q = 1 - r.p;
  return r;
}

}  // namespace irt
