// margcal: marginal maximum-likelihood calibration of the intercepts and
// slopes of five dichotomous items from the frequencies of their 32 response
// patterns, by EM cycles over a ten-node ability grid: an E-step of expected
// counts, then at most six Fisher-scoring steps per item fitted to them.
//
// Asks which traces to print and how many cycles to run; prints the table of
// intercepts, slopes and difficulties and ends with the stop report.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "models/expectation_step.h"
#include "models/intercept_slope_step.h"

using namespace irt;

namespace {

// The answers of patterns 1 to 32 (the base-2 digits of L - 1, item 1 first),
// the nodes, their weights, the pattern frequencies, and the start values
// (intercept, slope) of the five items.
BuiltInData data{
    "0,0,0,0,0, 0,0,0,0,1, 0,0,0,1,0, 0,0,0,1,1, 0,0,1,0,0, 0,0,1,0,1, 0,0,1,1,0, 0,0,1,1,1",
    "0,1,0,0,0, 0,1,0,0,1, 0,1,0,1,0, 0,1,0,1,1, 0,1,1,0,0, 0,1,1,0,1, 0,1,1,1,0, 0,1,1,1,1",
    "1,0,0,0,0, 1,0,0,0,1, 1,0,0,1,0, 1,0,0,1,1, 1,0,1,0,0, 1,0,1,0,1, 1,0,1,1,0, 1,0,1,1,1",
    "1,1,0,0,0, 1,1,0,0,1, 1,1,0,1,0, 1,1,0,1,1, 1,1,1,0,0, 1,1,1,0,1, 1,1,1,1,0, 1,1,1,1,1",
    "-4.00, -3.111, -2.222, -1.333, -.4444, .4444, 1.333, 2.2222, 3.111, 4.000",
    ".000119, .002805, .03002, .1458, .3213, .3213, .1458, .03002, .002805, .000119",
    "3, 6, 2, 11, 1, 1, 3, 4, 1, 8, 0, 16, 0, 3, 2, 15",
    "10, 29, 14, 81, 3, 28, 15, 80, 16, 56, 21, 173, 11, 61, 28, 298",
    "0, 1, 0, 1, 0, 1, 0, 1, 0, 1",
};

void Margcal(Console& con) {
  // Setup: the tables, the start values, the questions, the settings line.
  const int items = 5;
  MarginalTables t(32, 10, items);
  ReadPatternTables(data, t);
  Table<> intercept(items), slope(items), b(items);
  for (int i = 1; i <= items; ++i) {
    intercept(i) = data.ReadNumber();
    slope(i) = data.ReadNumber();
  }
  const MarginalTraceSwitches traces = AskMarginalTraces(con, "TRACE MLE? Y/N ");
  const Single all = traces.all, lp = traces.lp, trrn = traces.count, mle = traces.mstep;
  Single limit = con.AskNumber("ENTER NUMBER OF CYCLES TO DO ");
  con.ClearScreen();
  con.print(" ALL  LP  TRRN  MLE    MAX CYCLES");
  con.print(tab(2), all, tab(6), lp, tab(11), trrn, tab(17), mle, tab(23), limit);

  // The E-step traced with this program's labels, on its intercept-slope items.
  const ExpectationTrace estep_trace{all, lp, trrn, "PL(", "449 ", "R= ", "N= "};
  const ResponseFunction response = [&](int i, int k) {
    return InterceptSlopeResponse(intercept(i), slope(i), t.grid.x(k));
  };

  // The node lines of the M-step trace, from inside each scoring step.
  InterceptSlopeObserver mstep_trace;
  if (all == 0) {
    mstep_trace = ScoringTrace(con, {"P HAT= ", "P1=", "P2= ", "P3= ", "P4=", "P5=", "P6=", "SNW= ",
                                     "SNWV= ", "SNWX= ", "SNWXV= ", "SNWX2= ", "SNWV2= "});
  }

  // The M-step of one item: at most six scoring steps on its intercept and
  // slope over the nodes, each node a group of size N(I,K) with R(I,K)
  // correct. A failed step or an item beyond its bounds ends the item's
  // M-step with the values it has.
  Table<> nk(t.nodes), rk(t.nodes);
  auto item_newton_loop = [&](int i) {
    for (int k = 1; k <= t.nodes; ++k) {
      nk(k) = t.n(i, k);
      rk(k) = t.r(i, k);
    }
    for (Single nit = 1; nit <= 6; Advance(nit)) {
      InterceptSlopeResult step =
          InterceptSlopeStep(t.nodes, t.grid.x, nk, rk, intercept(i), slope(i), mstep_trace);
      bool out_of_bounds = step.outcome == InterceptSlopeResult::Outcome::WeightFailure;
      if (!out_of_bounds) {
        if (all == 0) con.print("DENOMINATOR= ", step.denominator);
        out_of_bounds = step.outcome == InterceptSlopeResult::Outcome::DeterminantFailure;
      }
      if (!out_of_bounds) {
        intercept(i) = intercept(i) + step.intercept_change;
        slope(i) = slope(i) + step.slope_change;
        if (all == 0 || mle == 0) {
          con.print("NIT= ", nit, " ITEM= ", Single(i));
          con.print(tab(9), "INTERCEPT= ", intercept(i), tab(32), "CHANGE= ",
                    step.intercept_change);
          con.print(tab(9), "SLOPE= ", slope(i), tab(32), "CHANGE= ", step.slope_change);
        }
        out_of_bounds = Abs(intercept(i)) > 30 || Abs(slope(i)) > 20;
      }
      if (out_of_bounds) {
        con.print("  OUT OF BOUNDS ERROR ITERATION ", nit);
        return;
      }
      if (Abs(step.intercept_change) <= .05f && Abs(step.slope_change) <= .05f) return;
    }
  };

  // The EM cycles: banner, E-step, then the M-step of each item in turn.
  for (Single cycle = 1; cycle <= limit;) {
    con.print();
    con.print("CYCLE= ", cycle);
    con.print("CYCLE= ", cycle);
    ExpectationStep(con, t, response, estep_trace);
    for (int i = 1; i <= items; ++i) item_newton_loop(i);
    if (!Advance(cycle)) break;
  }

  // The final table.
  con.print("  ITEM", tab(10), "INTERCEPT", tab(28), "SLOPE ", tab(43), "DIFFICULTY");
  for (int i = 1; i <= items; ++i) {
    b(i) = -intercept(i) / slope(i);
    con.print(tab(5), Single(i), tab(10), intercept(i), tab(25), slope(i), tab(40), b(i));
  }
  StopProgram();
}

}  // namespace

int main() { return RunProgram("margcal", Margcal); }
