/*
 * Turns observed answer patterns into expected counts per item and ability node. For each pattern
 * the likelihood at every node is built first, then its weighted sum over the nodes; the counts
 * then share out the pattern's frequency in those proportions. All steps work on one
 * MarginalTables, whose lx and pl carry the results from step to step, so their order matters. A
 * trace switch is on when it is 0.
 */
#include "models/expectation_step.h"

#include "console/trace_dialogue.h"

namespace irt {

MarginalTables::MarginalTables(int patterns, int nodes, int items)
    : patterns(patterns),
      nodes(nodes),
      items(items),
      u(patterns, items),
      f(patterns),
      grid(nodes),
      lx(patterns, nodes),
      pl(patterns),
      r(items, nodes),
      n(items, nodes) {}

// The data is read strictly in sequence: answers pattern by pattern, then points, weights and
// frequencies. Reordering these loops would put values in the wrong tables.
void ReadPatternTables(BuiltInData& data, MarginalTables& t) {
  for (int l = 1; l <= t.patterns; ++l) {
    for (int i = 1; i <= t.items; ++i) t.u(l, i) = data.ReadNumber();
  }
  ReadAbilityPoints(data, t.grid);
  for (int k = 1; k <= t.nodes; ++k) t.grid.ax(k) = data.ReadNumber();
  for (int l = 1; l <= t.patterns; ++l) t.f(l) = data.ReadNumber();
}

MarginalTraceSwitches AskMarginalTraces(Console& con, std::string_view mstep_question) {
  auto [all, lp, count, mstep] =
      TraceDialogue(con, YesAnswers::CapitalOrSmallY,
                    {"TRACE ALL? Y/N ", "TRACE L,P? Y/N ", "TRACE R AND N? Y/N ", mstep_question});
  return {all, lp, count, mstep};
}

ResponseProbability InterceptSlopeResponse(Single intercept, Single slope, Single x) {
  Single earg = -(intercept + slope * x);
  Single ex = Exp(earg);
  ResponseProbability r;
  r.p = 1 / (1 + ex);
  r.q = 1 - r.p;
  return r;
}

// Multiplies into row l of lx, which must hold 1 at each node beforehand.
void PatternLikelihood(Console& con, MarginalTables& t, const ResponseFunction& response,
                       const ExpectationTrace& trace, int l) {
  Table<> pq(t.items);  // the probability of each observed answer at the node
  for (int k = 1; k <= t.nodes; ++k) {
    for (int i = 1; i <= t.items; ++i) {
      ResponseProbability p = response(i, k);
      pq(i) = p.p;
      if (t.u(l, i) == 0) pq(i) = p.q;
      if (trace.all == 0) {
        con.print("345", tab(5), Single(l), tab(10), Single(k), tab(15), Single(i), tab(20), pq(i),
                  tab(40), t.u(l, i));
      }
      t.lx(l, k) = t.lx(l, k) * pq(i);
    }
    if (trace.all == 0 || trace.lp == 0) {
      con.print("L= ", Single(l), tab(10), "K= ", Single(k), tab(20), "L(X)= ", t.lx(l, k));
    }
  }
}

// Needs the finished row l of lx. The result later divides that pattern's counts, so it must not
// be 0.
void PatternProbability(Console& con, MarginalTables& t, const ExpectationTrace& trace, int l) {
  t.pl(l) = 0;
  for (int k = 1; k <= t.nodes; ++k) {
    t.pl(l) = t.pl(l) + t.lx(l, k) * t.grid.ax(k);
    if (trace.all == 0) {
      con.print("392", tab(5), Single(l), tab(10), t.pl(l), tab(35), t.lx(l, k), tab(50),
                t.grid.ax(k));
    }
  }
  if (trace.all == 0 || trace.lp == 0) {
    con.print(tab(10), trace.probability_label, Single(l), ")= ", t.pl(l));
  }
}

void ExpectedCounts(Console& con, MarginalTables& t, const ExpectationTrace& trace, int i) {
  if (trace.all == 0 || trace.count == 0) con.print(tab(10), "ITEM ", Single(i));
  for (int k = 1; k <= t.nodes; ++k) {
    t.r(i, k) = 0;
    t.n(i, k) = 0;
    for (int l = 1; l <= t.patterns; ++l) {
      // The pattern's frequency times the share of node k in its probability. With f = 10, lx =
      // .2, ax = .3 and pl = .12, tl = .6 / .12 = 5: n grows by 5 whatever the answer, r by 5 for
      // an answer of 1 and by nothing for 0.
      Single tl = t.f(l) * t.lx(l, k) * t.grid.ax(k) / t.pl(l);
      Single ut = t.u(l, i) * tl;
      t.r(i, k) = t.r(i, k) + ut;
      t.n(i, k) = t.n(i, k) + tl;
      if (trace.all == 0) {
        con.print("442", tab(5), Single(i), tab(8), Single(k), tab(12), Single(l), tab(17),
                  t.lx(l, k), tab(33), t.grid.ax(k), tab(50), t.pl(l));
        con.print("444", tab(5), t.u(l, i), tab(8), tl, tab(24), ut, tab(39), ut);
        con.print("446", tab(5), t.r(i, k), tab(25), t.n(i, k));
      }
    }
    if (trace.all == 0 || trace.count == 0) {
      con.print(trace.count_line, tab(8), "X(", Single(k), ")= ", t.grid.x(k), tab(25),
                trace.correct_label, t.r(i, k), tab(43), trace.examinees_label, t.n(i, k));
    }
  }
}

// Can be called again on the same tables, since the products, probabilities and counts of an
// earlier call are reset before use.
void ExpectationStep(Console& con, MarginalTables& t, const ResponseFunction& response,
                     const ExpectationTrace& trace) {
  for (int l = 1; l <= t.patterns; ++l) {
    t.pl(l) = 0;
    for (int k = 1; k <= t.nodes; ++k) t.lx(l, k) = 1;
  }
  for (int l = 1; l <= t.patterns; ++l) {
    PatternLikelihood(con, t, response, trace, l);
    PatternProbability(con, t, trace, l);
  }
  // Each count sums over all patterns, so this waits until every row of lx and every pl is
  // complete.
  for (int i = 1; i <= t.items; ++i) ExpectedCounts(con, t, trace, i);
}

}  // namespace irt
