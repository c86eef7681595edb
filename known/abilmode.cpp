// abilmode: the Bayesian modal ability of one examinee from the answers to
// five items of known difficulty and discrimination, with a standard normal
// prior on ability, by Newton steps on the log posterior from ability 0.
//
// Asks which traces to print and the most iterations to run; ends with the
// stop report.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/ability_newton_loop.h"
#include "models/dichotomous_item.h"

using namespace irt;

namespace {

BuiltInData data{
    "1,0,1,0,1",
    "-3.283,-1.317,-.285,-1.766,-2.858",
    ".849,.758,.870,.736,.730",
};

void Abilmode(Console& con) {
  // Setup: the prior, the answers and the items, the questions, the settings
  // line (whose heading names the second switch "MLE").
  const int n = 5;
  const Single prior_mean = 0;
  const Single prior_variance = 1;
  Table<> u(n), b(n), a(n);
  for (int i = 1; i <= n; ++i) u(i) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) b(i) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) a(i) = data.ReadNumber();
  auto [all, bme] = TraceDialogue(con, YesAnswers::CapitalY, {"TRACE ALL? Y/N ", "TRACE BME? Y/N "});
  Single maxit = con.AskNumber("ENTER MAXIMUM NUMBER OF ITERATIONS TO DO ");
  con.ClearScreen();
  con.print("ALL  MLE  MAX ITERATIONS");
  con.print(tab(2), all, tab(6), bme, tab(14), maxit);

  // Each iteration sums the first and second derivatives of the log
  // likelihood over the items, adds those of the prior, and subtracts their
  // ratio from the ability.
  AbilityNewtonLoopSetup loop;
  loop.maxit = maxit;
  loop.update = AbilityNewtonLoopSetup::Update::SubtractChange;
  loop.trace_changes = all == 0 || bme == 0;
  loop.change_label = "CHANGE IN THETA=";
  loop.theta_label = "THETA=";
  loop.sums = [&](Single theta) {
    AbilitySums s;
    for (int i = 1; i <= n; ++i) {
      Single uij = u(i);
      Single dev = a(i) * (theta - b(i));
      // The item's response function forms the same deviate with the
      // opposite sign, so P = 1 / (EXP(-DEV) + 1).
      Single p = ItemResponseFunction(b(i), a(i), theta).p;
      Single wij = (1 - p) * p;
      Single vij = uij - p;
      s.numerator = a(i) * vij + s.numerator;
      s.denominator = a(i) * a(i) * wij + s.denominator;
      if (all == 0) {
        con.print(tab(10), "ITEM= ", Single(i));
        con.print(tab(5), "DIFFICULTY= ", b(i), tab(28), "DISCRIMINATION= ", a(i), tab(52),
                  "THETA = ", theta);
        con.print(tab(5), "UIJ= ", uij, tab(20), "DEV= ", dev, tab(35), "P HAT = ", p);
        con.print(tab(5), "WIJ= ", wij, tab(25), "VIJ= ", vij);
        CloseAbilityBlock(con, s);
      }
    }
    // The prior's terms; the denominator becomes the second derivative of
    // the log posterior, at most -1.
    s.numerator = s.numerator - (theta - prior_mean) / prior_variance;
    s.denominator = -s.denominator - 1 / prior_variance;
    if (all == 0) {
      con.print(tab(5), "AFTER ADDING PRIOR TERMS");
      CloseAbilityBlock(con, s);
    }
    return s;
  };
  Single theta = AbilityNewtonLoop(con, 0, loop);

  con.print("ESTIMATED ABILITY= ", theta);
  StopProgram();
}

}  // namespace

int main() { return RunProgram("abilmode", Abilmode); }
