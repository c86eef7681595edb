// bayescal: marginal Bayesian calibration of the difficulties and
// discriminations of five dichotomous items from the frequencies of their 32
// response patterns, by EM cycles over a ten-node ability grid, with a normal
// prior on the log of each discrimination. The float option replaces each
// item's prior mean by the current mean of the log discriminations of all
// items.
//
// Asks which traces to print, whether to float the prior mean and how many
// cycles to run; prints the table of difficulties and discriminations and
// ends with the stop report.
#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "models/dichotomous_item.h"
#include "models/expectation_step.h"
#include "models/solve2x2.h"

using namespace irt;

namespace {

// The answers of patterns 1 to 32 (the base-2 digits of L - 1, item 1 first),
// the nodes, their weights, the pattern frequencies, the start values
// (difficulty, discrimination) and the priors (mean, standard deviation of
// the log discrimination) of the five items.
BuiltInData data{
    "0,0,0,0,0, 0,0,0,0,1, 0,0,0,1,0, 0,0,0,1,1, 0,0,1,0,0, 0,0,1,0,1, 0,0,1,1,0, 0,0,1,1,1",
    "0,1,0,0,0, 0,1,0,0,1, 0,1,0,1,0, 0,1,0,1,1, 0,1,1,0,0, 0,1,1,0,1, 0,1,1,1,0, 0,1,1,1,1",
    "1,0,0,0,0, 1,0,0,0,1, 1,0,0,1,0, 1,0,0,1,1, 1,0,1,0,0, 1,0,1,0,1, 1,0,1,1,0, 1,0,1,1,1",
    "1,1,0,0,0, 1,1,0,0,1, 1,1,0,1,0, 1,1,0,1,1, 1,1,1,0,0, 1,1,1,0,1, 1,1,1,1,0, 1,1,1,1,1",
    "-4.000, -3.111, -2.222, -1.333, -.4444, .4444, 1.333, 2.222, 3.111, 4.000",
    ".000119, .002805, .03002, .1458, .3213, .3213, .1458, .03002, .002805, .000119",
    "3, 6, 2, 11, 1, 1, 3, 4, 1, 8, 0, 16, 0, 3, 2, 15",
    "10, 29, 14, 81, 3, 28, 15, 80, 16, 56, 21, 173, 11, 61, 28, 298",
    "0, 1, 0, 1, 0, 1, 0, 1, 0, 1",
    "0, .5, 0, .5, 0, .5, 0, .5, 0, .5",
};

void Bayescal(Console& con) {
  // Setup: the tables, the start values and priors, the questions, the
  // settings line. The prior's built-in spread is a standard deviation, so
  // it is squared into the variance as it is read.
  const int items = 5;
  MarginalTables t(32, 10, items);
  ReadPatternTables(data, t);
  Table<> b(items), alpha(items), la(items), mu(items), sig2(items);
  for (int i = 1; i <= items; ++i) {
    b(i) = data.ReadNumber();
    alpha(i) = data.ReadNumber();
  }
  for (int i = 1; i <= items; ++i) {
    mu(i) = data.ReadNumber();
    sig2(i) = data.ReadNumber();
    sig2(i) = sig2(i) * sig2(i);
  }
  const MarginalTraceSwitches traces = AskMarginalTraces(con, "TRACE BME? Y/N ");
  const Single all = traces.all, lp = traces.lp, rn = traces.count, bme = traces.mstep;
  std::string float_answer = con.AskText("USE FLOAT OPTION? Y/N ");
  Single floating = -1;
  if (float_answer == "Y" || float_answer == "y") floating = 0;
  con.print("FLOAT OPTION ", float_answer);
  Single limit = con.AskNumber("ENTER NUMBER OF CYCLES TO DO ");
  con.print(" ALL  LP  RN  BME   MAX CYCLES");
  con.print(tab(2), all, tab(6), lp, tab(11), rn, tab(15), bme, tab(21), limit);
  con.ClearScreen();

  // The E-step traced with this program's labels, on its difficulty-discrimination items.
  const ExpectationTrace estep_trace{all, lp, rn, "P(", "449", "RIK= ", "NK= "};
  const ResponseFunction response = [&](int i, int k) {
    return ItemResponseFunction(b(i), alpha(i), t.grid.x(k));
  };

  // The M-step of one item: at most six scoring steps on the log
  // discrimination and the difficulty, with the prior's terms added. Every
  // step starts again from the log of the discrimination the item had when
  // its M-step began; the difficulty moves from step to step. The
  // discrimination takes the last log value when the M-step ends.
  auto item_newton_loop = [&](int i) {
    for (Single nit = 1; nit <= 6; Advance(nit)) {
      la(i) = Log(alpha(i));
      Single l1 = 0, l2 = 0, l11 = 0, l22 = 0, l12 = 0;
      for (int k = 1; k <= t.nodes; ++k) {
        if (t.n(i, k) == 0) continue;
        if (all == 0) {
          con.print("M-STEP ITERATION= ", nit, " ITEM= ", Single(i), "  Q-NODE= ", Single(k));
        }
        ResponseProbability pq = ItemResponseFunction(b(i), alpha(i), t.grid.x(k));
        Single p = pq.p;
        Single w = (1 - p) * p;
        if (w < 9E-07f) continue;
        Single residual = t.r(i, k) - t.n(i, k) * p;
        Single distance = t.grid.x(k) - b(i);
        if (all == 0) {
          con.print(tab(5), "P= ", p, "  W= ", w);
          con.print(tab(5), "R-N*P= ", residual, "   X-B= ", distance);
        }
        Single p1 = t.n(i, k) * w;
        Single p2 = p1 * distance;
        Single p3 = p2 * distance;
        Single p4 = residual * distance;
        l1 = l1 + p4;
        l2 = l2 + residual;
        l11 = l11 + p3;
        l22 = l22 + p1;
        l12 = l12 + p2;
        if (all == 0) {
          con.print(tab(5), "P1= ", p1, "   P2= ", p2);
          con.print(tab(5), "P3= ", p3, "   P4= ", p4);
          con.print(tab(5), "L1= ", l1, "   L2= ", l2);
          con.print(tab(5), "L11= ", l11, "   L22= ", l22, "   L12=L21= ", l12);
        }
      }
      Single ea = Exp(la(i));
      Single ea2 = ea * ea;
      Single prior_mean = mu(i);
      if (floating == 0) {
        // FloatingPriorMean: the log discriminations of all items as they stand.
        Ext sum = 0;
        for (int j = 1; j <= items; ++j) sum = sum + la(j);
        prior_mean = sum / 5;
      }
      // The derivatives with respect to the log discrimination, with the
      // prior's terms.
      l1 = ea * l1 - (la(i) - prior_mean) / sig2(i);
      l2 = -ea * l2;
      l11 = ea2 * l11 + 1 / sig2(i);
      l22 = ea2 * l22;
      l12 = -ea2 * l12;
      const Matrix2x2 information{l11, l12, l12, l22};
      Single determinant = Determinant2x2(information);
      if (all == 0) {
        con.print();
        con.print(tab(5), "EA= ", ea, tab(25), "EA2= ", ea2);
        con.print("AFTER MULTIPLYING BY LOG(A) AND ADDING BAYESIAN TERMS");
        con.print(tab(5), "L1= ", l1, tab(25), "L2= ", l2);
        con.print(tab(5), "L11= ", l11, "   L22= ", l22, "   L12=L21= ", l12);
        con.print("DETERMINANT= ", determinant);
      }
      bool out_of_bounds = !(determinant > 9.9E-05f);
      if (!out_of_bounds) {
        // Cramer's rule for the changes of LA and B
        Solution2x2 change = Solve2x2(information, determinant, l1, l2);
        Single da = change.x1;
        Single db = change.x2;
        la(i) = la(i) + da;
        b(i) = b(i) + db;
        if (all == 0 || bme == 0) {
          con.print("NIT= ", nit, tab(15), "ITEM= ", Single(i));
          con.print("ALPHA(I)= ", la(i), tab(26), "DA= ", da);
          con.print("    B(I)= ", b(i), tab(26), "DB= ", db);
        }
        out_of_bounds = Abs(la(i)) > 30 || Abs(b(i)) > 20;
        if (!out_of_bounds && Abs(da) <= .05f && Abs(db) <= .05f) break;
      }
      if (out_of_bounds) {
        con.print("OUT OF BOUNDS ERROR");
        break;
      }
    }
    alpha(i) = Exp(la(i));
  };

  // The EM cycles: two banner lines, E-step, then the M-step of each item.
  for (Single cycle = 1; cycle <= limit;) {
    con.print(" CYCLE=", cycle);
    con.print(" CYCLE= ", cycle);
    ExpectationStep(con, t, response, estep_trace);
    for (int i = 1; i <= items; ++i) item_newton_loop(i);
    if (!Advance(cycle)) break;
  }

  // The final table.
  con.print("   ITEM", tab(10), "DIFFICULTY", tab(28), "DISCRIMINATION");
  for (int i = 1; i <= items; ++i) {
    con.print(tab(5), Single(i), tab(10), b(i), tab(25), alpha(i));
  }
  StopProgram();
}

}  // namespace

int main() { return RunProgram("bayescal", Bayescal); }
