// abilmax: maximum-likelihood ability of one examinee from the answers to ten
// items of known intercept, slope and guessing value, under the one-, two- or
// three-parameter logistic model, by Fisher-scoring iterations from ability 0.
//
// Asks which traces to print, how many iterations to run and how many
// parameters the model has (1, 3, anything else the two-parameter model);
// ends with the stop report.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/ability_newton_loop.h"

using namespace irt;

namespace {

BuiltInData data{
    "1,1,1,0,0,0,1,0,1,1",
    ".489,-.869,-1.247,.595,.126,.469,.058,.665,-1.292,-.490",
    ".997,.874,1.100,1.435,1.351,1.501,1.955,.906,1.897,1.146",
    ".15,.21,.23,.01,.21,.02,.27,.05,.31,.27",
};

void Abilmax(Console& con) {
  // Setup: the answers and the items, the questions, the settings line.
  const int n = 10;
  Table<> u(n), intercept(n), slope(n), c(n);
  for (int i = 1; i <= n; ++i) u(i) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) intercept(i) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) slope(i) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) c(i) = data.ReadNumber();
  auto [all, mle] = TraceDialogue(con, YesAnswers::CapitalY, {"TRACE ALL? Y/N ", "TRACE MLE? Y/N "});
  Single maxit = con.AskNumber("ENTER NUMBER OF ITERATIONS TO DO ");
  Single model = con.AskNumber("ENTER NUMBER OF PARAMETERS IN ICC MODEL ");
  con.ClearScreen();
  con.print("ALL  MLE  MAX ITERATIONS  ICC MODEL");
  con.print(tab(2), all, tab(6), mle, tab(14), maxit, tab(28), model);

  // The one-parameter model tells the items apart by their intercepts alone.
  if (model == 1) {
    for (int i = 1; i <= n; ++i) slope(i) = 1;
  }
  const bool three_parameter = model == 3;

  // Each iteration sums the first derivative of the log-likelihood and the
  // information over the items; under the three-parameter model both are
  // weighted by P / PT, and the change is added to the ability.
  AbilityNewtonLoopSetup loop;
  loop.maxit = maxit;
  loop.update = AbilityNewtonLoopSetup::Update::AddChange;
  loop.trace_changes = all == 0 || mle == 0;
  loop.change_label = "CHANGE IN THETA= ";
  loop.theta_label = "THETA= ";
  loop.sums = [&](Single theta) {
    AbilitySums s;
    for (int i = 1; i <= n; ++i) {
      Single dev = intercept(i) + slope(i) * theta;
      Single p = 1 / (Exp(-dev) + 1);
      if (!three_parameter) {
        Single wij = (1 - p) * p;
        Single vij = u(i) - p;
        s.numerator = slope(i) * vij + s.numerator;
        s.denominator = Pow(slope(i), 2) * wij + s.denominator;
        if (all == 0) {
          con.print(tab(10), "ITEM= ", Single(i));
          con.print(tab(5), "INTERCEPT= ", intercept(i), tab(30), "SLOPE= ", slope(i), tab(50),
                    "THETA=", theta);
          con.print(tab(5), "UIJ= ", u(i), tab(20), "DEV= ", dev, tab(35), "P HAT= ", p);
          con.print(tab(5), "WIJ= ", wij, tab(25), "VIJ= ", vij);
          CloseAbilityBlock(con, s);
        }
      } else {
        // The guessing value is the lower asymptote; PT is kept off 0 and 1.
        Single pt = c(i) + (1 - c(i)) * p;
        if (pt < .00001f) pt = .00001f;
        if (pt > .99999f) pt = .99999f;
        Single wij = (1 - pt) * pt;
        Single vij = u(i) - pt;
        Single psp = p / pt;
        s.numerator = slope(i) * vij * psp + s.numerator;
        s.denominator = Pow(slope(i), 2) * wij * psp * psp + s.denominator;
        if (all == 0) {
          con.print(tab(10), "ITEM= ", Single(i));
          con.print(tab(5), "C= ", c(i), tab(15), "INTERCEPT= ", intercept(i), tab(40), "SLOPE= ",
                    slope(i), tab(60), "THETA=", theta);
          con.print(tab(5), "UIJ= ", u(i), tab(20), "DEV= ", dev);
          con.print(tab(5), "P HAT= ", p, tab(25), "PT= ", pt, tab(45), "PSP= ", psp);
          con.print(tab(5), "WIJ= ", wij, tab(25), "VIJ= ", vij);
          CloseAbilityBlock(con, s);
        }
      }
    }
    return s;
  };
  Single theta = AbilityNewtonLoop(con, 0, loop);

  con.print("ESTIMATED ABILITY= ", theta);
  StopProgram();
}

}  // namespace

int main() { return RunProgram("abilmax", Abilmax); }
