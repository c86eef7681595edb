// Marginal maximum-likelihood calibration of five dichotomous items that
// share one slope, from examinees grouped by raw score, by EM cycles over a
// ten-point standard normal ability grid.
//
// The procedure is written once here: the questions, the built-in score
// groups, the start values, the grid, the score-group E-step, the cycle loop
// with its convergence test and report. The M-step is the one open slot: each
// program hands in its own, which refits the difficulties and the slope to
// the expected counts of the cycle and prints its traces and its EstimateList.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/number.h"
#include "console/table.h"
#include "models/ability_grid.h"

namespace irt::rasch_em {

constexpr int kItems = 5;    // I = 1 to 5
constexpr int kScores = 6;   // raw scores J = 0 to 5
constexpr int kPoints = 10;  // grid points K = 1 to 10

// The difficulties B(I) of all items and the slope A that they share.
struct RaschItemSet {
  Table<> b{kItems};
  Single a;
};

// Examinees by raw score: N(J) of them scored J, R(J, I) of those answered
// item I correctly.
struct ScoreGroupTable {
  Table<> n{kScores - 1};
  Table2<> r{kScores - 1, kItems};
};

// The E-step result: expected numbers of correct answers CR(K, I) and of
// wrong answers WR(K, I) to item I at grid point K.
struct ExpectedCounts {
  Table2<> cr{kPoints, kItems};
  Table2<> wr{kPoints, kItems};
};

// The probability of a correct answer at ability x for difficulty b and the
// common slope a: 1 / (1 + EXP(-a * (x - b))), rounded when stored.
Single CommonSlopeProbability(Single a, Single b, Single x);

// Expected counts from the parameters of the start of the cycle. The
// likelihood of raw score J at X(K) is taken as EXP(-(5 - J) * X(K) * A)
// times the product of the five probabilities of a correct answer: the
// factor left out does not depend on ability and cancels in the posterior.
void ScoreGroupExpectationStep(const ScoreGroupTable& groups, const AbilityGrid& grid,
                               const RaschItemSet& items, ExpectedCounts& counts);

// What a cycle hands its M-step.
struct MStepInput {
  Console& con;
  RaschItemSet& items;           // B(I) and A, changed in place
  const ExpectedCounts& counts;  // CR(K, I), WR(K, I)
  const AbilityGrid& grid;       // X(K)
  Single trace;                  // -1 off, 0 on
  Single cap;                    // most Newton iterations
  Single tolerance;              // a change below it ends the iterations
};
using MStep = std::function<void(const MStepInput&)>;

// The first and second derivatives of the expected complete-data
// log-likelihood by one parameter.
struct ParameterDerivatives {
  Single first;
  Single second;
};

// DB(I) and DDB(I), summed over the grid at the current B(I) and A.
ParameterDerivatives DifficultyDerivatives(const MStepInput& m, int i);
// DA and DDA, summed over the grid (outer) and the items (inner).
ParameterDerivatives SlopeDerivatives(const MStepInput& m);

// The difficulties and the slope as a picture table.
void EstimateList(Console& con, const RaschItemSet& items);

// The whole program around its M-step.
void ScoreGroupEm(Console& con, const MStep& mstep);

}  // namespace irt::rasch_em
