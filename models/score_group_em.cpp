#include "models/score_group_em.h"

#include <string>

#include "console/builtin_data.h"
#include "console/trace_dialogue.h"
#include "models/dichotomous_item.h"

namespace irt::rasch_em {

namespace {

// The grid points, then R(J, I) one line per raw score 0 to 5, then N(J).
BuiltInData data{
    " -4.5, -3.5, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5, 3.5, 4.5",
    " 0.0, 0.0, 0.0, 0.0, 0.0",
    " 10.0, 1.0, 1.0, 2.0, 6.0",
    " 62.0, 24.0, 7.0, 28.0, 49.0",
    " 212.0, 109.0, 63.0, 139.0, 188.0",
    " 342.0, 277.0, 184.0, 296.0, 329.0",
    " 298.0, 298.0, 298.0, 298.0, 298.0",
    " 3.0, 20.0, 85.0, 237.0, 357.0, 298.0",
};

const Single kNewtonCap = 24;
const Single kNewtonTolerance = .0001f;
const Single kEmTolerance = .001f;

void PrintDifficulties(Console& con, const RaschItemSet& items) {
  con.print("         I      B(I)");
  for (int i = 1; i <= kItems; ++i) con.print(Using{"####.#####"}, Single(i), items.b(i));
}

// The end of the cycles once no parameter moved by as much as the tolerance
// over the cycle.
bool EmConvergence(Console& con, Single diffnc, Single nc) {
  if (!(diffnc < kEmTolerance)) return false;
  con.print();
  con.print("EM CYCLE CONVERGED AT NC= ", nc);
  return true;
}

}  // namespace

Single CommonSlopeProbability(Single a, Single b, Single x) {
  return 1 / (1 + Exp(-a * (x - b)));
}

void ScoreGroupExpectationStep(const ScoreGroupTable& groups, const AbilityGrid& grid,
                               const RaschItemSet& items, ExpectedCounts& counts) {
  Table2<> p(kPoints, kItems), l(kScores - 1, kPoints), post(kScores - 1, kPoints);
  Table<> pp(kPoints), pj(kScores - 1);
  for (int k = 1; k <= kPoints; ++k) {
    pp(k) = 1;
    for (int i = 1; i <= kItems; ++i) {
      p(k, i) = CommonSlopeProbability(items.a, items.b(i), grid.x(k));
      pp(k) = pp(k) * p(k, i);
    }
  }
  for (int j = 0; j < kScores; ++j) {
    for (int k = 1; k <= kPoints; ++k) {
      l(j, k) = Exp(-(kItems - Single(j)) * grid.x(k) * items.a) * pp(k);
    }
  }
  for (int j = 0; j < kScores; ++j) {
    pj(j) = 0;
    for (int k = 1; k <= kPoints; ++k) pj(j) = l(j, k) * grid.ax(k) + pj(j);
  }
  for (int j = 0; j < kScores; ++j) {
    for (int k = 1; k <= kPoints; ++k) post(j, k) = l(j, k) * grid.ax(k) / pj(j);
  }
  for (int k = 1; k <= kPoints; ++k) {
    for (int i = 1; i <= kItems; ++i) {
      counts.cr(k, i) = 0;
      counts.wr(k, i) = 0;
      for (int j = 0; j < kScores; ++j) {
        counts.cr(k, i) = groups.r(j, i) * post(j, k) + counts.cr(k, i);
        counts.wr(k, i) = (groups.n(j) - groups.r(j, i)) * post(j, k) + counts.wr(k, i);
      }
    }
  }
}

ParameterDerivatives DifficultyDerivatives(const MStepInput& m, int i) {
  const RaschItemSet& s = m.items;
  const ExpectedCounts& c = m.counts;
  ParameterDerivatives d{0, 0};
  for (int k = 1; k <= m.grid.points; ++k) {
    Single p = CommonSlopeProbability(s.a, s.b(i), m.grid.x(k));
    d.first = (c.wr(k, i) * p - (1 - p) * c.cr(k, i)) * s.a + d.first;
    d.second = d.second - (1 - p) * p * (c.wr(k, i) + c.cr(k, i)) * s.a * s.a;
  }
  return d;
}

ParameterDerivatives SlopeDerivatives(const MStepInput& m) {
  const RaschItemSet& s = m.items;
  const ExpectedCounts& c = m.counts;
  ParameterDerivatives d{0, 0};
  for (int k = 1; k <= m.grid.points; ++k) {
    for (int i = 1; i <= kItems; ++i) {
      Single p = CommonSlopeProbability(s.a, s.b(i), m.grid.x(k));
      // D, the distance of the point from the difficulty, is a part of both
      // expressions and is not stored.
      Ext distance = m.grid.x(k) - s.b(i);
      d.first = distance * ((1 - p) * c.cr(k, i) - c.wr(k, i) * p) + d.first;
      d.second = d.second - distance * distance * p * (1 - p) * (c.wr(k, i) + c.cr(k, i));
    }
  }
  return d;
}

void EstimateList(Console& con, const RaschItemSet& items) {
  con.print();
  PrintDifficulties(con, items);
  con.print();
  con.print("         A");
  con.print(Using{"####.#####"}, items.a);
}

void ScoreGroupEm(Console& con, const MStep& mstep) {
  // The questions: the one trace switch, and a cycle limit above 0.
  Single trace = TraceDialogue(con, YesAnswers::CapitalOrSmallY, {"TRACE ALL? Y/N "})[0];
  Single ncyc;
  do {
    ncyc = con.AskNumber("ENTER NUMBER OF EM CYCLES ");
  } while (ncyc <= 0);

  // The grid points and the score groups.
  AbilityGrid grid(kPoints);
  ReadAbilityPoints(data, grid);
  ScoreGroupTable groups;
  for (int j = 0; j < kScores; ++j) {
    for (int i = 1; i <= kItems; ++i) groups.r(j, i) = data.ReadNumber();
  }
  for (int j = 0; j < kScores; ++j) groups.n(j) = data.ReadNumber();

  // Start values: slope 1, each difficulty the log of the ratio of wrong to
  // correct answers over all examinees.
  RaschItemSet items;
  items.a = 1;
  for (int i = 1; i <= kItems; ++i) items.b(i) = 0;
  Single nt = 0;
  for (int j = 0; j < kScores; ++j) nt = nt + groups.n(j);
  for (int i = 1; i <= kItems; ++i) {
    for (int j = 0; j < kScores; ++j) items.b(i) = items.b(i) + groups.r(j, i);
    items.b(i) = LogOddsStart(nt, items.b(i));
  }
  con.print();
  con.print("INITIAL B(I)");
  con.print();
  PrintDifficulties(con, items);

  StandardNormalWeights(grid);

  // The cycles, until the limit or until the parameters settle.
  ExpectedCounts counts;
  MStepInput m{con, items, counts, grid, trace, kNewtonCap, kNewtonTolerance};
  Single nc = 1;
  for (;;) {
    con.print();
    con.print("CYCLE= ", nc);
    RaschItemSet old = items;
    ScoreGroupExpectationStep(groups, grid, items, counts);
    mstep(m);
    Single diffnc = Abs(items.a - old.a);
    for (int i = 1; i <= kItems; ++i) {
      if (Abs(items.b(i) - old.b(i)) > diffnc) diffnc = Abs(items.b(i) - old.b(i));
    }
    // On convergence the report shows the limit, as though the count had
    // run out, and the converging cycle is the last one. The end is decided
    // by the convergence itself, not by stepping the count past the limit,
    // which a single-precision count cannot do from 2^24 on.
    bool converged = EmConvergence(con, diffnc, nc);
    if (converged) nc = ncyc;
    con.print();
    con.print("        NC    DIFFNC");
    con.print(Using{"####.#####"}, nc, diffnc);
    if (converged || !Advance(nc) || nc > ncyc) return;
  }
}

}  // namespace irt::rasch_em
