// jointcal: joint maximum-likelihood estimation of the difficulties of ten
// Rasch items (slope fixed at 1) and the abilities of the nine raw-score
// groups of a test. Each cycle refits every difficulty with the abilities held
// fixed and re-centres the difficulties on 0, then refits the ability of every
// score group with the difficulties held fixed; the cycles end once the mean
// difficulty settles, or after ten. Joint estimates are biased outwards, so
// the difficulties are shrunk by (NITEM - 1) / NITEM and the abilities by
// (NITEM - 2) / NITEM before they are printed.
//
// Asks which traces to print; ends with the stop report.
#include <string>

#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/dichotomous_item.h"

using namespace irt;

namespace {

// The score-group table: F(J) examinees have raw score J = 1 to 9, and S(I)
// examinees answered item I = 1 to 10 correctly.
BuiltInData data{
    "53, 85, 127, 148, 163, 120, 135, 95, 50",
    "497, 622, 366, 522, 508, 381, 436, 526, 400, 628",
};

const int kGroups = 9;
const int kItems = 10;
const int kCycles = 10;
const int kSteps = 5;  // Newton steps per difficulty and per score group
const Single kTolerance = .05f;

// The probability of a right answer at the deviate THETA - B.
Single RaschProbability(Single dev) { return 1 / (1 + Exp(-dev)); }

class Jointcal {
 public:
  explicit Jointcal(Console& con) : con_(con) {}

  void Run() {
    Setup();
    std::string first_cycle = "Y";
    std::string corrected = "N";
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
      con_.print("JMLE CYCLE= ", Single(cycle));
      ItemStep();
      if (first_cycle != "N") {
        first_cycle = "N";
        oldbbar_ = bbar_;
        AbilityStep();
      } else if (Abs(bbar_ - oldbbar_) > kTolerance) {
        oldbbar_ = bbar_;
        AbilityStep();
      } else {
        CorrectItemBias();
        corrected = "Y";
        AbilityStep();
      }
      if (corrected != "N") break;
    }
    if (corrected == "N") {
      con_.print("MAX CYCLES REACHED");
      CorrectItemBias();
      corrected = "Y";
      AbilityStep();
    }
    // The abilities of the last step rest on the corrected difficulties.
    con_.print("ABILITY CORRECTED FOR BIAS");
    for (int j = 1; j <= kGroups; ++j) {
      theta_(j) = theta_(j) * (nitem_ - 2) / nitem_;
      con_.print("THETA(", Single(j), ")= ", theta_(j));
    }
    StopProgram();
  }

 private:
  // The data, the questions, and the start values: centred log odds of the
  // items, and the log odds of each raw score among the NITEM items.
  void Setup() {
    for (int j = 1; j <= kGroups; ++j) f_(j) = data.ReadNumber();
    for (int i = 1; i <= kItems; ++i) s_(i) = data.ReadNumber();
    auto traces = TraceDialogue(con_, YesAnswers::CapitalY,
                                {"TRACE ALL? Y/N ", "TRACE ITEM MLE? Y/N ", "TRACE ABILITY MLE? Y/N "});
    all_ = traces[0];
    item_ = traces[1];
    ability_ = traces[2];

    Single n = 0;
    for (int j = 1; j <= kGroups; ++j) n = n + f_(j);
    if (all_ == 0) con_.print("N = ", n);
    Single sumi = 0;
    for (int i = 1; i <= kItems; ++i) {
      b_(i) = LogOddsStart(n, s_(i));
      sumi = sumi + b_(i);
      if (all_ == 0) con_.print("SUMI= ", sumi, " B(", Single(i), ";)= ", b_(i));
    }
    Single mean = sumi / 10;
    if (all_ == 0) con_.print("MEAN OF LOG TERMS= ", mean);
    for (int i = 1; i <= kItems; ++i) {
      b_(i) = b_(i) - mean;
      if (all_ == 0) con_.print(" INITIAL B(", Single(i), ")= ", b_(i));
    }
    for (int j = 1; j <= kGroups; ++j) {
      theta_(j) = Log(j / (nitem_ - j));
      if (all_ == 0) con_.print("INITIAL THETA(", Single(j), ")= ", theta_(j));
    }
  }

  // Newton steps on each difficulty with the abilities fixed, then the mean
  // difficulty BBAR, which is taken out of every difficulty.
  void ItemStep() {
    Single sumb = 0;
    for (int i = 1; i <= kItems; ++i) {
      for (int nr = 1; nr <= kSteps; ++nr) {
        Single sumfdgp = 0;
        Single sumfdgpq = 0;
        for (int j = 1; j <= kGroups; ++j) {
          if (all_ == 0) {
            con_.print(" ITEM= ", Single(i), " NR ITERATION= ", Single(nr), " RAW SCORE= ",
                       Single(j));
          }
          Single dev = theta_(j) - b_(i);
          Single pij = RaschProbability(dev);
          sumfdgp = sumfdgp + f_(j) * pij;
          sumfdgpq = sumfdgpq + f_(j) * (1 - pij) * pij;
          if (all_ == 0) {
            con_.print("DEV= ", dev, tab(17), "PIJ= ", pij, tab(32), "SUMFDGP= ", sumfdgp,
                       tab(52), "SUMFDGPQ= ", sumfdgpq);
          }
        }
        // Observed minus expected right answers over the information; a
        // larger difficulty lowers the expected count, so the change is
        // subtracted.
        Single deltab = (s_(i) - sumfdgp) / sumfdgpq;
        b_(i) = b_(i) - deltab;
        if (all_ == 0 || item_ == 0) {
          con_.print("DELTAB= ", deltab, tab(25), "B(", Single(i), ")= ", b_(i));
        }
        if (Abs(deltab) < kTolerance) break;
      }
      sumb = sumb + b_(i);
    }
    bbar_ = sumb / nitem_;
    if (all_ == 0 || item_ == 0) {
      con_.print("SUMB= ", sumb, " BBAR= ", bbar_, " NITEM= ", nitem_);
    }
    for (int i = 1; i <= kItems; ++i) {
      b_(i) = b_(i) - bbar_;
      if (all_ == 0 || item_ == 0) con_.print("B(", Single(i), ")= ", b_(i));
    }
  }

  // Newton steps on the ability of each score group with the difficulties
  // fixed: the raw score minus its expected value over the information.
  void AbilityStep() {
    for (int j = 1; j <= kGroups; ++j) {
      bool converged = false;
      for (int nr = 1; nr <= kSteps && !converged; ++nr) {
        Single sump = 0;
        Single sumpq = 0;
        for (int i = 1; i <= kItems; ++i) {
          Single dev = theta_(j) - b_(i);
          Single pij = RaschProbability(dev);
          sump = sump + pij;
          sumpq = sumpq + (1 - pij) * pij;
          if (all_ == 0) {
            con_.print("RAW SCORE= ", Single(j), " NR ITERATION= ", Single(nr), " ITEM= ",
                       Single(i));
            con_.print("DEV= ", dev, " PIJ= ", pij, " SUMP= ", sump, " SUMPQ= ", sumpq);
          }
        }
        Single delta = (j - sump) / sumpq;
        theta_(j) = theta_(j) + delta;
        if (all_ == 0 || ability_ == 0) {
          con_.print("DELTA= ", delta, "THETA(", Single(j), ")= ", theta_(j));
        }
        converged = Abs(delta) < kTolerance;
      }
      if (!converged && (all_ == 0 || ability_ == 0)) {
        con_.print("THETA(", Single(j), ")= ", theta_(j));
      }
    }
  }

  void CorrectItemBias() {
    con_.print("ITEM DIFFICULTY CORRECTED FOR BIAS");
    for (int i = 1; i <= kItems; ++i) {
      b_(i) = b_(i) * (nitem_ - 1) / nitem_;
      con_.print("B(", Single(i), ")= ", b_(i));
    }
  }

  Console& con_;
  Single nitem_ = 10;
  Table<> f_{kGroups};
  Table<> s_{kItems};
  Table<> b_{kItems};       // B(I), difficulty of item I
  Table<> theta_{kGroups};  // THETA(J), ability of raw score J
  Single bbar_;             // mean difficulty of the last item step
  Single oldbbar_;          // the mean it is compared with
  // Trace switches: -1 off, 0 on.
  Single all_ = -1;
  Single item_ = -1;
  Single ability_ = -1;
};

void Main(Console& con) { Jointcal(con).Run(); }

}  // namespace

int main() { return RunProgram("jointcal", Main); }
