// abilmean: the posterior-mean ability of one examinee from the answers to
// five items of known difficulty and discrimination, over a built-in grid of
// ten ability points with fixed weights, in one pass.
//
// Asks which traces to print; ends with the stop report.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/dichotomous_item.h"

using namespace irt;

namespace {

BuiltInData data{
    "1, 0, 1, 0, 1",
    "-4.000, -3.111, -2.222, -1.333, -.4444, .4444, 1.333, 2.222",
    "3.111, 4.000",
    ".000119, .002805, .03002, .1458, .3213, .3213, .1458, .03002",
    ".002805, .000119",
    "-3.283, .849, -1.317, .758, -.285, .870, -1.766, .736, -2.858, .730",
};

void Abilmean(Console& con) {
  // Setup: the answers, the grid, the items, the questions, the settings line.
  const int n = 5;
  const int nq = 10;
  Table<> u(n), x(nq), ak(nq), b(n), a(n);
  for (int i = 1; i <= n; ++i) u(i) = data.ReadNumber();
  for (int k = 1; k <= nq; ++k) x(k) = data.ReadNumber();
  for (int k = 1; k <= nq; ++k) ak(k) = data.ReadNumber();
  for (int i = 1; i <= n; ++i) {
    b(i) = data.ReadNumber();
    a(i) = data.ReadNumber();
  }
  auto [all, ls] = TraceDialogue(con, YesAnswers::CapitalOrSmallY,
                                 {"TRACE ALL? Y/N ", "TRACE L AND SUMS? Y/N "});
  con.print("TRACE: ALL    L AND SUMS");
  con.print(tab(7), all, tab(15), ls);
  con.ClearScreen();

  // The likelihood of the answers at each grid point: the product over the
  // items of the probability of the answer given (a 0 is a wrong answer,
  // anything else a right one).
  Table<> lxk(nq);
  for (int k = 1; k <= nq; ++k) lxk(k) = 1;
  for (int k = 1; k <= nq; ++k) {
    for (int i = 1; i <= n; ++i) {
      ResponseProbability r = ItemResponseFunction(b(i), a(i), x(k));
      Single pq = r.p;
      if (u(i) == 0) pq = r.q;
      lxk(k) = lxk(k) * pq;
      if (all == 0) {
        con.print(tab(5), "K= ", Single(k), tab(12), "I= ", Single(i), tab(18), "U= ", u(i),
                  tab(25), "P= ", pq, tab(42), " L(X)= ", lxk(k));
      }
    }
    if (all == 0 || ls == 0) con.print("K= ", Single(k), tab(10), "L(X)= ", lxk(k));
  }

  // The posterior mean: the weighted sum of the abilities over the weighted
  // sum of the likelihoods.
  Single sum_numerator = 0;
  Single sum_denominator = 0;
  for (int k = 1; k <= nq; ++k) {
    Single la = lxk(k) * ak(k);
    Single xla = x(k) * la;
    sum_numerator = sum_numerator + xla;
    sum_denominator = sum_denominator + la;
    if (all == 0) {
      con.print("K= ", Single(k));
      con.print(tab(5), "LXK(K)= ", lxk(k), tab(30), "AK(K)= ", ak(k), tab(50), "X(K)= ", x(k));
      con.print(tab(5), "LA= ", la, tab(25), "XLA= ", xla);
    }
    if (all == 0 || ls == 0) {
      con.print("K= ", Single(k), tab(10), "SUM NUMERATOR= ", sum_numerator, tab(40),
                "SUM DENOMINATOR= ", sum_denominator);
    }
  }
  Single theta = sum_numerator / sum_denominator;

  con.print();
  con.print("ESTIMATED THETA= ", theta);
  StopProgram();
}

}  // namespace

int main() { return RunProgram("abilmean", Abilmean); }
