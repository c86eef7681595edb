#include "multigroup/two_group.h"

#include <vector>

#include "console/table.h"
#include "console/trace_dialogue.h"
#include "models/ability_grid.h"
#include "models/flagged_expectation.h"
#include "models/solve2x2.h"

namespace irt {

namespace {

const int kGroups = 2;     // NG
const int kPatterns = 16;  // NL, per group
const int kPoints = 10;    // NQ, per group
const Single kCycles = 25;
const Single kNewtonSteps = 10;
const Single kTolerance = .01f;
const char* const kPicture = "####.#####";

// One group of examinees: its pattern table with flags, grid and the
// likelihood tables, its answers, its ability distribution, its expected
// counts and its size.
struct Group {
  Group(int items)
      : t(kPatterns, items, kPoints), u(kPatterns, items), rb(items, kPoints), nb(items, kPoints) {}
  FlaggedPatternTable t;    // V(G,L,I), R(G,L), X(G,Q), AX(G,Q), LX(G,L,Q), PB(G,L)
  Table2<> u;               // U(G,L,I)
  Single mu = 0, sig2 = 1;  // MU(G), SIG2(G)
  Table2<> rb, nb;          // RB(G,I,Q), NB(G,I,Q)
  Single sn = 0;            // SN(G)
};

// The probability of the keyed answer: 1 / (1 + EXP(-(LAMBDA x X + ZETA))).
Single KeyedProbability(Single zeta, Single lambda, Single x) {
  return 1 / (1 + Exp(-(lambda * x + zeta)));
}

}  // namespace

void TwoGroupCalibration(Console& con, BuiltInData& data, int items) {
  // The question, the start values and the built-in tables.
  const auto [trace] = TraceDialogue(con, YesAnswers::CapitalOrSmallY, {"TRACE ALL? Y/N "});
  Table<> zeta(items), lambda(items);
  for (int i = 1; i <= items; ++i) {
    zeta(i) = 0;
    lambda(i) = 1;
  }
  std::vector<Group> groups(kGroups, Group(items));
  auto group = [&](int g) -> Group& { return groups[g - 1]; };
  for (int g = 1; g <= kGroups; ++g) {
    for (int l = 1; l <= kPatterns; ++l) {
      for (int i = 1; i <= items; ++i) group(g).u(l, i) = data.ReadNumber();
    }
  }
  for (int g = 1; g <= kGroups; ++g) {
    for (int l = 1; l <= kPatterns; ++l) {
      for (int i = 1; i <= items; ++i) group(g).t.given.v(l, i) = data.ReadNumber();
    }
  }
  for (int g = 1; g <= kGroups; ++g) ReadAbilityPoints(data, group(g).t.grid);
  for (int g = 1; g <= kGroups; ++g) {
    for (int l = 1; l <= kPatterns; ++l) group(g).t.r(l) = data.ReadNumber();
  }

  // The pattern likelihoods of both groups from the current items; with the
  // trace on, pattern 1's probabilities of the keyed answer are printed as
  // they are formed.
  auto likelihoods = [&](bool traced) {
    for (int g = 1; g <= kGroups; ++g) {
      Group& gr = group(g);
      PatternLikelihoods(gr.t, [&](int l, int i, int q) {
        Single p = KeyedProbability(zeta(i), lambda(i), gr.t.grid.x(q));
        if (traced && l == 1) con.print(Using{kPicture}, Single(g), Single(i), Single(q), p);
        if (gr.u(l, i) == 0) p = 1 - p;
        return p;
      });
    }
  };

  for (Single nc = 1; nc <= kCycles; Advance(nc)) {
    con.print();
    con.print("CYCLE= ", nc);

    // Each group's grid weights at its mean and variance.
    for (int g = 1; g <= kGroups; ++g) {
      NormalGridWeights(group(g).t.grid, group(g).mu, group(g).sig2);
    }
    if (trace == 0) {
      con.print();
      con.print("         G         Q    X(G,Q)   AX(G,Q)");
      for (int g = 1; g <= kGroups; ++g) {
        for (int q = 1; q <= kPoints; ++q) {
          con.print(Using{kPicture}, Single(g), Single(q), group(g).t.grid.x(q),
                    group(g).t.grid.ax(q));
        }
      }
      con.print();
      con.print("         G         I         K      P(I)");
    }

    // E-step: the likelihoods and probabilities of the patterns, then the
    // expected counts of every item at every point.
    likelihoods(trace == 0);
    if (trace == 0) {
      con.print();
      con.print("         G         L   PB(G,L)");
      for (int g = 1; g <= kGroups; ++g) {
        for (int l = 1; l <= kPatterns; ++l) {
          con.print(Using{kPicture}, Single(g), Single(l), group(g).t.pb(l));
        }
      }
      con.print();
      con.print("         G         L         Q LX(G,L,Q)");
      for (int g = 1; g <= kGroups; ++g) {
        for (int l = 1; l <= kPatterns; ++l) {
          for (int q = 1; q <= kPoints; ++q) {
            con.print(Using{kPicture}, Single(g), Single(l), Single(q), group(g).t.lx(l, q));
          }
        }
      }
    }
    for (int g = 1; g <= kGroups; ++g) {
      Group& gr = group(g);
      for (int i = 1; i <= items; ++i) {
        for (int q = 1; q <= kPoints; ++q) {
          ExpectedCount c = ExpectedCountsAt(gr.t, i, q, [&](int l) { return gr.u(l, i); });
          gr.rb(i, q) = c.rb;
          gr.nb(i, q) = c.nb;
        }
      }
    }
    if (trace == 0) {
      for (int g = 1; g <= kGroups; ++g) {
        for (int i = 1; i <= items; ++i) {
          con.print();
          con.print("         G         I         Q RB(G,I,Q) NB(G,I,Q)");
          for (int q = 1; q <= kPoints; ++q) {
            con.print(Using{kPicture}, Single(g), Single(i), Single(q), group(g).rb(i, q),
                      group(g).nb(i, q));
          }
        }
      }
    }

    // M-step: Newton steps on each item's intercept and slope, pooled over
    // both groups and every point where the item has examinees, until both
    // changes are within the tolerance or the steps run out.
    for (int i = 1; i <= items; ++i) {
      if (trace == 0) {
        con.print();
        con.print("         I        IT   ZETA(I) LAMBDA(I)");
      }
      for (Single it = 1; it <= kNewtonSteps; Advance(it)) {
        Single s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
        for (int g = 1; g <= kGroups; ++g) {
          const Group& gr = group(g);
          for (int q = 1; q <= kPoints; ++q) {
            if (gr.nb(i, q) == 0) continue;
            const Single x = gr.t.grid.x(q);
            Single p = KeyedProbability(zeta(i), lambda(i), x);
            Single w = (1 - p) * p;
            s1 = gr.rb(i, q) - gr.nb(i, q) * p + s1;
            s2 = (gr.rb(i, q) - gr.nb(i, q) * p) * x + s2;
            s3 = s3 - gr.nb(i, q) * w;
            s4 = s4 - gr.nb(i, q) * x * w;
            s5 = s5 - x * x * gr.nb(i, q) * w;
          }
        }
        const Matrix2x2 second{s3, s4, s4, s5};
        Single det = Determinant2x2(second);
        Solution2x2 change = Solve2x2(second, det, s1, s2);
        Single dz = change.x1, dl = change.x2;
        zeta(i) = zeta(i) - dz;
        lambda(i) = lambda(i) - dl;
        if (trace == 0) con.print(Using{kPicture}, Single(i), it, zeta(i), lambda(i));
        if (Abs(dz) <= kTolerance && Abs(dl) <= kTolerance) break;
      }
    }

    // The items of this cycle.
    con.print();
    con.print("         I   ZETA(I) LAMBDA(I)      B(I)");
    for (int i = 1; i <= items; ++i) {
      con.print(Using{kPicture}, Single(i), zeta(i), lambda(i), Single(-zeta(i) / lambda(i)));
    }

    // The group sizes, and the mean of group 1: the frequency-weighted
    // posterior mean ability of its patterns, from this cycle's E-step.
    for (int g = 1; g <= kGroups; ++g) {
      group(g).sn = 0;
      for (int l = 1; l <= kPatterns; ++l) group(g).sn = group(g).sn + group(g).t.r(l);
    }
    const FlaggedPatternTable& t1 = group(1).t;
    Single muh = 0;
    for (int l = 1; l <= kPatterns; ++l) {
      Single pm = 0;
      for (int q = 1; q <= kPoints; ++q) pm = t1.grid.x(q) * t1.lx(l, q) * t1.grid.ax(q) + pm;
      pm = pm / t1.pb(l);
      muh = t1.r(l) * pm + muh;
    }
    muh = muh / group(1).sn;
    con.print();
    con.print("    MUH(1)");
    con.print(Using{kPicture}, muh);
    con.print();
    con.print("      N(1)");
    con.print(Using{kPicture}, group(1).sn);
    group(1).mu = muh;
  }

  // The fit report: the patterns' probabilities under the last items and the
  // last cycle's weights, each pattern's observed and expected frequency,
  // and the likelihood-ratio statistic G2 = 2 sum r ln(r / expected).
  likelihoods(false);
  for (int g = 1; g <= kGroups; ++g) {
    const Group& gr = group(g);
    con.print();
    con.print("         G         L    R(G,L)     SN(G)   PB(G,L)     SN*PB");
    for (int l = 1; l <= kPatterns; ++l) {
      con.print(Using{kPicture}, Single(g), Single(l), gr.t.r(l), gr.sn, gr.t.pb(l),
                Single(gr.sn * gr.t.pb(l)));
    }
  }
  Table<> gof(kGroups);
  for (int g = 1; g <= kGroups; ++g) {
    const Group& gr = group(g);
    gof(g) = 0;
    for (int l = 1; l <= kPatterns; ++l) {
      if (gr.t.r(l) == 0) continue;
      gof(g) = Log(gr.t.r(l) / (gr.t.pb(l) * gr.sn)) * gr.t.r(l) * 2 + gof(g);
    }
  }
  con.print();
  con.print("         G    GOF(G)");
  for (int g = 1; g <= kGroups; ++g) con.print(Using{kPicture}, Single(g), gof(g));
  Single tot = 0;
  for (int g = 1; g <= kGroups; ++g) tot = gof(g) + tot;
  con.print();
  con.print("LIKELIHOOD-RATIO GOODNESS-OF-FIT=  ", Using{kPicture}, tot);
}

}  // namespace irt
