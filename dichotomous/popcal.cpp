// popcal: the mean MU and the variance VAR of a normal ability distribution,
// by marginal maximum likelihood with EM cycles, from the frequencies of the
// 32 response patterns of five items whose parameters are known. Every cycle
// puts normal weights at the current mean and standard deviation on a
// twenty-point grid, takes each pattern's posterior weights over the grid,
// and sets the mean and variance to those of the expected numbers of
// examinees at the grid points. After fifty cycles it prints the estimates
// with Sheppard's correction for the grid step, the information of the mean
// and the variance, and their standard errors and covariance.
//
// Asks nothing; ends silently.
#include <string>

#include "console/builtin_data.h"
#include "console/console.h"
#include "console/table.h"
#include "models/ability_grid.h"
#include "models/solve2x2.h"

using namespace irt;

namespace {

// Per pattern: its label (the answers as five digits, item 1 first), its
// frequency and its five answers.
BuiltInData data{
    " 00000,  3,0,0,0,0,0", " 00001,  6,0,0,0,0,1", " 00010,  2,0,0,0,1,0",
    " 00011, 11,0,0,0,1,1", " 00100,  1,0,0,1,0,0", " 00101,  1,0,0,1,0,1",
    " 00110,  3,0,0,1,1,0", " 00111,  4,0,0,1,1,1", " 01000,  1,0,1,0,0,0",
    " 01001,  8,0,1,0,0,1", " 01010,  0,0,1,0,1,0", " 01011, 16,0,1,0,1,1",
    " 01100,  0,0,1,1,0,0", " 01101,  3,0,1,1,0,1", " 01110,  2,0,1,1,1,0",
    " 01111, 15,0,1,1,1,1", " 10000, 10,1,0,0,0,0", " 10001, 29,1,0,0,0,1",
    " 10010, 14,1,0,0,1,0", " 10011, 81,1,0,0,1,1", " 10100,  3,1,0,1,0,0",
    " 10101, 28,1,0,1,0,1", " 10110, 15,1,0,1,1,0", " 10111, 80,1,0,1,1,1",
    " 11000, 16,1,1,0,0,0", " 11001, 56,1,1,0,0,1", " 11010, 21,1,1,0,1,0",
    " 11011,173,1,1,0,1,1", " 11100, 11,1,1,1,0,0", " 11101, 61,1,1,1,0,1",
    " 11110, 28,1,1,1,1,0", " 11111,298,1,1,1,1,1",
};

const int kPatterns = 32;
const int kItems = 5;
const int kPoints = 20;
const int kCycles = 50;
const char* const kPicture = "####.#####";

void Popcal(Console& con) {
  // The items, the constants, the patterns and the start values.
  Table<> disc(kItems), diff(kItems);
  for (int i = 1; i <= kItems; ++i) disc(i) = 1;
  diff(1) = -1.256f;
  diff(2) = .475f;
  diff(3) = 1.236f;
  diff(4) = .168f;
  diff(5) = -.623f;
  Single n = 1000;  // the number of examinees, the total frequency
  Single h = .5f;   // the grid step
  Table<std::string> label(kPatterns);
  Table<> f(kPatterns);
  Table2<> u(kPatterns, kItems);
  for (int l = 1; l <= kPatterns; ++l) {
    label(l) = data.ReadText();
    f(l) = data.ReadNumber();
    for (int i = 1; i <= kItems; ++i) u(l, i) = data.ReadNumber();
  }
  Single mu = 0;
  Single sigma = 1;
  Single var;
  con.print();
  con.print("        MU       VAR     SIGMA");

  AbilityGrid grid(kPoints);
  Table<>& x = grid.x;
  Table<>& ax = grid.ax;
  Table2<> lx(kPatterns, kPoints), post(kPatterns, kPoints);
  Table<> pl(kPatterns), nbar(kPoints), p(kItems);
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    // The grid, -4.75 to 4.75, with the normal weights at MU and SIGMA,
    // divided by their sum.
    auto density = [&](Single xk) { return Exp(-.5f * Pow((xk - mu) / sigma, 2)); };
    Single sum = 0;
    for (int k = 1; k <= kPoints; ++k) {
      x(k) = (k - 1) * h - 4.75f;
      sum = sum + density(x(k));
    }
    for (int k = 1; k <= kPoints; ++k) ax(k) = density(x(k)) / sum;

    // The likelihood of every pattern at every point, its probability and
    // its posterior weights.
    for (int l = 1; l <= kPatterns; ++l) {
      pl(l) = 0;
      for (int k = 1; k <= kPoints; ++k) lx(l, k) = 1;
    }
    for (int l = 1; l <= kPatterns; ++l) {
      for (int k = 1; k <= kPoints; ++k) {
        for (int i = 1; i <= kItems; ++i) {
          p(i) = 1 / (1 + Exp(-(x(k) - diff(i)) * disc(i)));
          if (u(l, i) == 0) p(i) = 1 - p(i);
          lx(l, k) = lx(l, k) * p(i);
        }
      }
      pl(l) = 0;
      for (int k = 1; k <= kPoints; ++k) pl(l) = lx(l, k) * ax(k) + pl(l);
    }
    for (int l = 1; l <= kPatterns; ++l) {
      for (int k = 1; k <= kPoints; ++k) post(l, k) = lx(l, k) * ax(k) / pl(l);
    }

    // The expected number of examinees at each point, their mean and, about
    // the new mean, their variance.
    Single s1 = 0;
    for (int k = 1; k <= kPoints; ++k) {
      nbar(k) = 0;
      for (int l = 1; l <= kPatterns; ++l) nbar(k) = post(l, k) * f(l) + nbar(k);
      s1 = x(k) * nbar(k) + s1;
    }
    mu = s1 / n;
    Single s2 = 0;
    for (int k = 1; k <= kPoints; ++k) s2 = Pow(x(k) - mu, 2) * nbar(k) + s2;
    var = s2 / n;
    sigma = Sqr(var);
    con.print(Using{kPicture}, mu, var, sigma);
  }

  // Sheppard's correction for grouping the abilities in steps of H.
  Single shepvar = var - Pow(h, 2) / 12;
  Single shepsigma = Sqr(var - Pow(h, 2) / 12);
  con.print();
  con.print("        MU       VAR     SIGMA   SHEPVAR SHEPSIGMA");
  con.print(Using{kPicture}, mu, var, sigma, shepvar, shepsigma);

  // The information of MU and VAR: the sums over the patterns of the
  // products of each pattern's two first derivatives, from the posterior
  // weights of the last cycle.
  Single imu = 0;
  Single imuvar = 0;
  Single ivar = 0;
  for (int l = 1; l <= kPatterns; ++l) {
    Single d1 = 0;
    Single d2 = 0;
    for (int k = 1; k <= kPoints; ++k) {
      d1 = d1 + (x(k) - mu) * post(l, k) / var;
      d2 = d2 + (Pow(x(k) - mu, 2) - var) * post(l, k) / (Pow(var, 2) * 2);
    }
    imu = imu + Pow(d1, 2) * f(l);
    imuvar = imuvar + f(l) * d1 * d2;
    ivar = ivar + Pow(d2, 2) * f(l);
  }
  con.print();
  con.print("     I(MU) I(MU,VAR)    I(VAR)");
  con.print(Using{kPicture}, imu, imuvar, ivar);

  // The inverse of the information holds the variances and the covariance.
  Single determinant = imu * ivar - Pow(imuvar, 2);
  Matrix2x2 inverse = Inverse2x2({imu, imuvar, imuvar, ivar}, determinant);
  Single semu = Sqr(inverse.a11);
  Single sevar = Sqr(inverse.a22);
  Single covar = inverse.a12;
  con.print();
  con.print("    SE(MU)   SE(VAR)     COVAR");
  con.print(Using{kPicture}, semu, sevar, covar);
}

}  // namespace

int main() { return RunProgram("popcal", Popcal); }
