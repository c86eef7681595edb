// The E-step of marginal calibration from a table of response patterns: the
// likelihood of every pattern at every node of the ability grid, every
// pattern's marginal probability, and the expected numbers of correct answers
// and of examinees for every item at every node, which the M-step then fits.
//
// The tables belong to the calling program; each program hands over its own
// response function, trace switches and labels, so that two programs running
// the same computation still trace it in their own words.
#pragma once

#include <functional>
#include <string_view>

#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "models/ability_grid.h"
#include "models/dichotomous_item.h"

namespace irt {

// A PatternTable with its AbilityGrid and the tables the E-step fills, all
// indexed from 1 (row and column 0 exist and stay unused).
struct MarginalTables {
  MarginalTables(int patterns, int nodes, int items);

  int patterns, nodes, items;
  Table2<> u;        // U(L,I): answer of pattern L to item I
  Table<> f;         // F(L): frequency of pattern L
  AbilityGrid grid;  // X(K), AX(K): ability and weight of node K
  Table2<> lx;       // LX(L,K): PatternLikelihood of pattern L at node K
  Table<> pl;        // PL(L): PatternProbability of pattern L
  Table2<> r;        // R(I,K): expected number of correct answers to item I at node K
  Table2<> n;        // N(I,K): expected number of examinees at node K, for item I
};

// Reads the answers pattern by pattern, then the nodes, the node weights and
// the pattern frequencies, in the order the marginal programs hold them.
void ReadPatternTables(BuiltInData& data, MarginalTables& t);

// The four trace switches of a program that runs this E-step, each -1 (off)
// or 0 (on): every trace, likelihoods and probabilities, expected counts,
// and the program's own M-step trace.
struct MarginalTraceSwitches {
  Single all, lp, count, mstep;
};

// The trace dialogue: "TRACE ALL? Y/N ", whose yes switches every trace on
// and skips the other questions; otherwise "TRACE L,P? Y/N ", "TRACE R AND
// N? Y/N " and the program's question for its M-step trace. Only "Y" and
// "y" are yes.
MarginalTraceSwitches AskMarginalTraces(Console& con, std::string_view mstep_question);

// P and Q of item I at node K under the caller's current parameters.
using ResponseFunction = std::function<ResponseProbability(int item, int node)>;

// The caller's trace switches (on when they hold 0) and its printed labels.
struct ExpectationTrace {
  Single all;                             // every trace line
  Single lp;                              // likelihoods and pattern probabilities
  Single count;                           // expected counts per node
  std::string_view probability_label;     // before the pattern number: "PL(" or "P("
  std::string_view count_line;            // first text of the per-node count line
  std::string_view correct_label;         // before R(I,K)
  std::string_view examinees_label;       // before N(I,K)
};

// The intercept-slope response function: EARG = -(intercept + slope x),
// EX = EXP(EARG), P = 1 / (1 + EX) and Q = 1 - P, each stored in turn.
ResponseProbability InterceptSlopeResponse(Single intercept, Single slope, Single x);

// LX(L,K) for every node K: the product over the items of the probability of
// the pattern's answer (Q for an answer of 0, P for any other), built on the
// 1 that LX(L,K) holds.
void PatternLikelihood(Console& con, MarginalTables& t, const ResponseFunction& response,
                       const ExpectationTrace& trace, int l);

// PL(L): the sum over the nodes of LX(L,K) x AX(K).
void PatternProbability(Console& con, MarginalTables& t, const ExpectationTrace& trace, int l);

// R(I,K) and N(I,K) for every node K: summed over the patterns, the
// frequency times the posterior weight LX(L,K) x AX(K) / PL(L), for R
// multiplied by the answer U(L,I).
void ExpectedCounts(Console& con, MarginalTables& t, const ExpectationTrace& trace, int i);

// The whole E-step from the parameters the response function sees: LX set to
// 1 and PL to 0, then the likelihoods and probability of each pattern in
// turn, then the expected counts of each item in turn.
void ExpectationStep(Console& con, MarginalTables& t, const ResponseFunction& response,
                     const ExpectationTrace& trace);

}  // namespace irt
