// A second, independent computation of the two-group calibration for the
// tests: written straight from the procedure with plain float variables and
// long double expressions (a cast to float wherever a value is stored), and
// its own writing of the picture fields. It returns the whole transcript of
// a redirected run, lines ended with LF.
#include "multigroup/tests/two_group_reference.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Expressions are evaluated in this wider type and rounded only where a cast to float stores them.
// The transcript is compared byte for byte, so moving a cast or regrouping a sum can change a
// printed digit.
typedef long double E;
std::string text;
void out(const char *format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text += buffer;
}
// The arrays are one longer than their ranges because groups, patterns, items and points count
// from 1. lik and TwoGroupReference share this state, so two computations cannot run at once.
int NI, TR;
float U[3][17][6], V[3][17][6], X[3][11], R[3][17], MU[3], SIG2[3], AX[3][11], SAX[3];
float ZETA[6], LAMBDA[6], LX[3][17][11], PB[3][17], RB[3][6][11], NB[3][6][11], SN[3], PM[3][17],
    GOF[3];
void pic(float v) { out("%10.5f", (double)v); }
// Rebuilds LX and PB from the current ZETA, LAMBDA and AX, so all three must be set before the
// call. LX is the product of the answer probabilities at a grid point, and PB is the sum of LX
// over the points weighted by AX.
void lik(int tr) {
  for (int g = 1; g <= 2; g++)
    for (int l = 1; l <= 16; l++)
      for (int q = 1; q <= 10; q++) LX[g][l][q] = 1;
  for (int g = 1; g <= 2; g++)
    for (int l = 1; l <= 16; l++) {
      for (int i = 1; i <= NI; i++)
        for (int q = 1; q <= 10; q++)
          if (V[g][l][i] != 0) {
            float P = (float)(1 / (1 + std::exp(-((E)LAMBDA[i] * X[g][q] + ZETA[i]))));
            if (tr && l == 1) {
              pic(g);
              pic(i);
              pic(q);
              pic(P);
              out("\n");
            }
            // Turned round only after the trace, so the printed P(I) is the probability of a 1
            // whatever the answer was.
            if (U[g][l][i] == 0) P = (float)(1 - (E)P);
            LX[g][l][q] = (float)((E)LX[g][l][q] * P);
          }
      PB[g][l] = 0;
      for (int q = 1; q <= 10; q++) PB[g][l] = (float)((E)LX[g][l][q] * AX[g][q] + PB[g][l]);
    }
}
}  // namespace

std::string TwoGroupReference(int items, bool traced) {
  NI = items;
  TR = traced;
  // The transcript builds up at file scope; without this a second call would return both runs.
  text.clear();
  const char *p1[16] = {"00000", "00001", "10000", "10001", "01000", "01001", "00100", "00101",
                        "11000", "11001", "10100", "10101", "01100", "01101", "11100", "11101"};
  const char *p2[16] = {"00000", "00010", "10000", "10010", "01000", "01010", "00100", "00110",
                        "11000", "11010", "10100", "10110", "01100", "01110", "11100", "11110"};
  const char *p4[16] = {"0000", "0001", "1000", "1001", "0100", "0101", "0010", "0011",
                        "1100", "1101", "1010", "1011", "0110", "0111", "1110", "1111"};
  float r1[16] = {29, 7, 50, 30, 15, 4, 6, 0, 67, 63, 12, 10, 2, 6, 22, 51},
        r2[16] = {22, 10, 30, 27, 13, 14, 1, 1, 24, 54, 5, 8, 1, 8, 10, 57};
  for (int l = 1; l <= 16; l++)
    for (int i = 1; i <= NI; i++) {
      if (NI == 5) {
        U[1][l][i] = p1[l - 1][i - 1] - '0';
        U[2][l][i] = p2[l - 1][i - 1] - '0';
        V[1][l][i] = i != 4;
        V[2][l][i] = i != 5;
      } else {
        U[1][l][i] = U[2][l][i] = p4[l - 1][i - 1] - '0';
        V[1][l][i] = V[2][l][i] = 1;
      }
    }
  for (int g = 1; g <= 2; g++)
    for (int q = 1; q <= 10; q++) X[g][q] = q - 5.5f;
  for (int l = 1; l <= 16; l++) {
    R[1][l] = r1[l - 1];
    R[2][l] = r2[l - 1];
  }
  MU[1] = 0;
  SIG2[1] = 1;
  MU[2] = 0;
  SIG2[2] = 1;
  for (int i = 1; i <= NI; i++) {
    ZETA[i] = 0;
    LAMBDA[i] = 1;
  }
  const float pi = 3.1415927f;
  out(TR ? "TRACE ALL? Y/N ? Y\n" : "TRACE ALL? Y/N ? N\n");
  for (int nc = 1; nc <= 25; nc++) {
    out("\nCYCLE=  %d \n", nc);
    for (int g = 1; g <= 2; g++) {
      SAX[g] = 0;
      for (int q = 1; q <= 10; q++) {
        E d = (E)X[g][q] - MU[g];
        AX[g][q] = (float)(std::exp(d * d / SIG2[g] * (E)-0.5f) / std::sqrt(2 * (E)pi));
        SAX[g] = (float)((E)SAX[g] + AX[g][q]);
      }
    }
    // Dividing by the sum makes each group's weights add up to 1 over the ten points, up to
    // rounding.
    for (int g = 1; g <= 2; g++)
      for (int q = 1; q <= 10; q++) AX[g][q] = (float)((E)AX[g][q] / SAX[g]);
    if (TR) {
      out("\n         G         Q    X(G,Q)   AX(G,Q)\n");
      for (int g = 1; g <= 2; g++)
        for (int q = 1; q <= 10; q++) {
          pic(g);
          pic(q);
          pic(X[g][q]);
          pic(AX[g][q]);
          out("\n");
        }
      // Only the heading; lik writes the rows under it.
      out("\n         G         I         K      P(I)\n");
    }
    lik(TR);
    if (TR) {
      out("\n         G         L   PB(G,L)\n");
      for (int g = 1; g <= 2; g++)
        for (int l = 1; l <= 16; l++) {
          pic(g);
          pic(l);
          pic(PB[g][l]);
          out("\n");
        }
      out("\n         G         L         Q LX(G,L,Q)\n");
      for (int g = 1; g <= 2; g++)
        for (int l = 1; l <= 16; l++)
          for (int q = 1; q <= 10; q++) {
            pic(g);
            pic(l);
            pic(q);
            pic(LX[g][l][q]);
            out("\n");
          }
    }
    for (int g = 1; g <= 2; g++)
      for (int i = 1; i <= NI; i++)
        for (int q = 1; q <= 10; q++) {
          RB[g][i][q] = 0;
          NB[g][i][q] = 0;
          for (int l = 1; l <= 16; l++)
            if (V[g][l][i] != 0) {
              // Shares each pattern's R examinees over the grid points by LX * AX / PB, the
              // posterior weight of the point. NB collects all who were given the item, RB those
              // who answered 1. Both use the LX and PB made before this cycle's item updates.
              RB[g][i][q] = (float)((E)U[g][l][i] * R[g][l] * LX[g][l][q] * AX[g][q] / PB[g][l] +
                                    RB[g][i][q]);
              NB[g][i][q] = (float)((E)R[g][l] * LX[g][l][q] * AX[g][q] / PB[g][l] + NB[g][i][q]);
            }
        }
    if (TR)
      for (int g = 1; g <= 2; g++)
        for (int i = 1; i <= NI; i++) {
          out("\n         G         I         Q RB(G,I,Q) NB(G,I,Q)\n");
          for (int q = 1; q <= 10; q++) {
            pic(g);
            pic(i);
            pic(q);
            pic(RB[g][i][q]);
            pic(NB[g][i][q]);
            out("\n");
          }
        }
    for (int i = 1; i <= NI; i++) {
      if (TR) out("\n         I        IT   ZETA(I) LAMBDA(I)\n");
      for (int it = 1; it <= 10; it++) {
        float S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0;
        for (int g = 1; g <= 2; g++)
          for (int q = 1; q <= 10; q++) {
            // Zero for an item the group was never given, such as item 4 in group 1 of the
            // five-item design; the other group alone then fits it.
            if (NB[g][i][q] == 0) continue;
            float P = (float)(1 / (1 + std::exp(-((E)LAMBDA[i] * X[g][q] + ZETA[i]))));
            float W = (float)((1 - (E)P) * P);
            // S1 and S2 are the log-likelihood's first derivatives for ZETA and LAMBDA; S3, S4 and
            // S5 are the second derivatives, hence the minus signs.
            S1 = (float)((E)RB[g][i][q] - (E)NB[g][i][q] * P + S1);
            S2 = (float)(((E)RB[g][i][q] - (E)NB[g][i][q] * P) * X[g][q] + S2);
            S3 = (float)((E)S3 - (E)NB[g][i][q] * W);
            S4 = (float)((E)S4 - (E)NB[g][i][q] * X[g][q] * W);
            S5 = (float)((E)S5 - (E)X[g][q] * X[g][q] * NB[g][i][q] * W);
          }
        float DET = (float)((E)S3 * S5 - (E)S4 * S4);
        // Solves the two-by-two Newton system by its determinant. The step is subtracted because
        // S3 and S5 are negative at a maximum.
        float DZ = (float)(((E)S5 * S1 - (E)S4 * S2) / DET);
        float DL = (float)((-(E)S4 * S1 + (E)S3 * S2) / DET);
        ZETA[i] = (float)((E)ZETA[i] - DZ);
        LAMBDA[i] = (float)((E)LAMBDA[i] - DL);
        if (TR) {
          pic(i);
          pic(it);
          pic(ZETA[i]);
          pic(LAMBDA[i]);
          out("\n");
        }
        // Tested after the update, so the last small step is kept. Both changes must be within the
        // limit, or the item stops after ten steps.
        if (std::fabs(DZ) <= .01f && std::fabs(DL) <= .01f) break;
      }
    }
    out("\n         I   ZETA(I) LAMBDA(I)      B(I)\n");
    for (int i = 1; i <= NI; i++) {
      pic(i);
      pic(ZETA[i]);
      pic(LAMBDA[i]);
      // The point where P is one half: 1.44270 and 1.05081 give -1.37294.
      pic((float)(-(E)ZETA[i] / LAMBDA[i]));
      out("\n");
    }
    for (int g = 1; g <= 2; g++) {
      SN[g] = 0;
      for (int l = 1; l <= 16; l++) SN[g] = (float)((E)SN[g] + R[g][l]);
    }
    float MUH = 0;
    for (int l = 1; l <= 16; l++) {
      PM[1][l] = 0;
      for (int q = 1; q <= 10; q++)
        PM[1][l] = (float)((E)X[1][q] * LX[1][l][q] * AX[1][q] + PM[1][l]);
      // Dividing by PB makes PM the posterior mean of the pattern; MUH then averages these over
      // the group's examinees.
      PM[1][l] = (float)((E)PM[1][l] / PB[1][l]);
      MUH = (float)((E)R[1][l] * PM[1][l] + MUH);
    }
    MUH = (float)((E)MUH / SN[1]);
    out("\n    MUH(1)\n");
    pic(MUH);
    out("\n\n      N(1)\n");
    pic(SN[1]);
    out("\n");
    // Takes effect when the next cycle forms AX. MU[2] and both SIG2 keep their start values,
    // which holds the scale to group 2.
    MU[1] = MUH;
  }
  // Brings PB up to date with the items of the last cycle for the fit report; AX still holds the
  // weights that cycle began with.
  lik(0);
  for (int g = 1; g <= 2; g++) {
    out("\n         G         L    R(G,L)     SN(G)   PB(G,L)     SN*PB\n");
    for (int l = 1; l <= 16; l++) {
      pic(g);
      pic(l);
      pic(R[g][l]);
      pic(SN[g]);
      pic(PB[g][l]);
      pic((float)((E)SN[g] * PB[g][l]));
      out("\n");
    }
  }
  GOF[1] = GOF[2] = 0;
  for (int g = 1; g <= 2; g++)
    for (int l = 1; l <= 16; l++)
      if (R[g][l] != 0)
        GOF[g] = (float)(std::log((E)R[g][l] / ((E)PB[g][l] * SN[g])) * R[g][l] * 2 + GOF[g]);
  out("\n         G    GOF(G)\n");
  for (int g = 1; g <= 2; g++) {
    pic(g);
    pic(GOF[g]);
    out("\n");
  }
  float TOT = 0;
  // With five items, 15.39481 and 8.07150 add up to 23.46631.
  for (int g = 1; g <= 2; g++) TOT = (float)((E)GOF[g] + TOT);
  out("\nLIKELIHOOD-RATIO GOODNESS-OF-FIT=  ");
  pic(TOT);
  out("\n");
  return text;
}
