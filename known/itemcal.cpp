// itemcal: maximum-likelihood intercept and slope of one dichotomous item from
// ten groups of examinees of known ability, by Fisher-scoring iterations, with
// the difficulty, the discrimination and a Pearson chi-square of fit.
//
// Asks which traces to print and how many iterations to run; ends silently.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/intercept_slope_step.h"

using namespace irt;

namespace {

BuiltInData data{
    "-4.0000, -3.1111, -2.2222, -1.3333, -.4444, .4444, 1.3333",
    "2.2222, 3.1111, 4.0000",
    "6, 17, 20, 34, 51, 68, 81, 90, 95, 97",
    "100, 100, 100, 100, 100, 100, 100, 100, 100, 100",
};

void Itemcal(Console& con) {
  // Setup: the groups, the start values, the questions, the settings line.
  const int ng = 10;
  Single intercept = 0;
  Single slope = 1;
  Table<> x(ng), r(ng), f(ng);
  for (int i = 1; i <= ng; ++i) x(i) = data.ReadNumber();
  for (int i = 1; i <= ng; ++i) r(i) = data.ReadNumber();
  for (int i = 1; i <= ng; ++i) f(i) = data.ReadNumber();
  auto [all, mle] =
      TraceDialogue(con, YesAnswers::CapitalOrSmallY, {"TRACE ALL? Y/N ", "TRACE MLE? Y/N "});
  Single limit = con.AskNumber("ENTER NUMBER OF ITERATIONS TO DO ");
  con.ClearScreen();
  con.print(" ALL   MLE   MAX STAGES");
  con.print(tab(3), all, tab(9), mle, tab(17), limit);

  // The group lines of the trace, from inside the step.
  InterceptSlopeObserver trace;
  if (all == 0) {
    trace = ScoringTrace(con, {"P HAT = ", "P1= ", "P2= ", "P3= ", "P4= ", "P5= ", "P6= ", "SFW= ",
                               "SFWV= ", "SFWX= ", "SFWXV= ", "SFWX2=", "SFWV2= "});
  }

  // The iterations: each one step on the item, until the changes are small,
  // the item leaves its bounds, or the limit is reached.
  Single sfwv2 = 0;  // the chi-square of the last iteration run
  Single nit = 1;
  for (;;) {
    if (nit > limit) {
      con.print("REACHED MAXIMUM NUMBER OF ITERATIONS");
      break;
    }
    con.print();
    con.print("ITERATION= ", nit);
    InterceptSlopeResult step = InterceptSlopeStep(ng, x, f, r, intercept, slope, trace);
    sfwv2 = step.sums.sfwv2;
    bool out_of_bounds = false;
    if (step.outcome == InterceptSlopeResult::Outcome::WeightFailure) {
      out_of_bounds = true;
    } else {
      if (all == 0) con.print(tab(5), "DENOMINATOR= ", step.denominator);
      if (step.outcome == InterceptSlopeResult::Outcome::DeterminantFailure) break;
      intercept = intercept + step.intercept_change;
      slope = slope + step.slope_change;
      if (all == 0 || mle == 0) {
        con.print("NIT= ", nit, tab(9), "INTERCEPT= ", intercept, tab(32), "CHANGE= ",
                  step.intercept_change);
        con.print(tab(9), "SLOPE= ", slope, tab(32), "CHANGE= ", step.slope_change);
        con.print();
      }
      out_of_bounds = Abs(intercept) > 30 || Abs(slope) > 20;
      if (!out_of_bounds && Abs(step.intercept_change) <= .05f &&
          Abs(step.slope_change) <= .05f) {
        break;
      }
    }
    if (out_of_bounds) {
      con.print("  OUT OF BOUNDS ERROR ", "ITERATION ", nit);
      break;
    }
    if (!Advance(nit)) break;
  }

  // The report, whatever ended the iterations.
  Single difficulty = -intercept / slope;
  Single df = ng - 2;
  con.print("INTERCEPT= ", intercept, tab(24), "SLOPE= ", slope);
  con.print("DIFFICULTY= ", difficulty, tab(30), "DISCRIMINATION= ", slope);
  con.print("CHI-SQUARE= ", sfwv2, tab(25), "D.F.= ", df);
}

}  // namespace

int main() { return RunProgram("itemcal", Itemcal); }
