// The Gibbs sampler of the two-parameter normal ogive, P(right answer) =
// PHI(A(I) x THETA(J) - G(I)): the chain's tables, its start values and the
// three draws of one iteration, which take their random numbers in a fixed
// order from one pair of generators (a spare normal deviate left by one
// step is the first deviate of the next).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/number.h"
#include "console/table.h"
#include "sampler/deviates.h"

namespace irt {

// A table of values per examinee and item, subscripts from 1, kept item by
// item, since the sampler runs down the examinees of one item at a time.
// Every subscript is checked, as in Table.
class ResponseTable {
 public:
  ResponseTable(int ne, int ni)
      : ne_(ne), ni_(ni), cells_(static_cast<std::size_t>(ne) * static_cast<std::size_t>(ni)) {}
  Single& operator()(int j, int i, Where w = Where::current()) {
    if (j < 1 || j > ne_ || i < 1 || i > ni_) [[unlikely]] Fault("Unprintable error", w);
    return cells_[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(ne_) +
                  static_cast<std::size_t>(j - 1)];
  }

 private:
  int ne_, ni_;
  std::vector<Single> cells_;
};

// The priors: ability normal with mean 0 and variance 1; slope normal with
// mean 1 and standard deviation .5, kept positive by redrawing; threshold
// normal with mean 0 and standard deviation 2.
inline const Single kAbilityMean = 0, kAbilityVariance = 1;
inline const Single kSlopeMean = 1, kSlopeSd = .5f;
inline const Single kThresholdMean = 0, kThresholdSd = 2;

struct GibbsChain {
  GibbsChain(Single ne, int examinees, int items, ResponseTable u);

  Single ne;  // the number of examinees as it was answered
  int examinees, items;
  ResponseTable u;  // U(J,I): the answers
  ResponseTable z;  // Z(J,I): the augmented responses
  Table<> theta, a, g;
  // Working tables of the draws: per examinee within one item's responses,
  // and the sums of the ability and item steps.
  Table<> eta, phi0, pz;
  Table<> examinee_sz, item_stz, item_sz;
  std::int32_t seed = 0;  // the generator state of the run
  DeviateGenerators gen;
};

// Slopes 1, thresholds from the proportion right, abilities 0.
void StartValues(GibbsChain& c);

// An augmented response for every answer, items outer, examinees inner.
void DrawAugmentedResponses(GibbsChain& c);

// An ability for every examinee.
void DrawAbilities(GibbsChain& c);

// How the draw of the item parameters ended.
struct ItemDraws {
  enum class End {
    Drawn,           // every item has its slope and threshold
    GivenUp,         // `give_up` ended it during a redraw
    NoPositiveSlope  // `item` had no positive slope in kMostSlopeAttempts
  };
  End end = End::Drawn;
  int item = 0;
};

// The most attempts at a positive slope for one item in one iteration. An
// item answered against the rest of the test (reverse-keyed or miskeyed) has
// its slope's posterior far below 0, and its redraw would never end.
inline constexpr std::int32_t kMostSlopeAttempts = 1000000;

// A slope and a threshold for every item. A slope that is not positive is
// drawn again (both deviates) until one is, at most kMostSlopeAttempts times
// in all; before each new draw `give_up`, when given, may end the step. Either
// way out leaves the iteration unfinished.
ItemDraws DrawItemParameters(GibbsChain& c, const std::function<bool()>& give_up = {});

}  // namespace irt
