// chaincal: calibrates the items of a test under the two-parameter normal
// ogive, P(right answer) = PHI(A(I) x THETA(J) - G(I)), by a Gibbs sampler
// with augmented continuous responses. It reads the 0/1 answers of every
// examinee to every item from "IRPB.DAT", and each iteration draws in turn an
// augmented response for every answer, an ability for every examinee and a
// slope and threshold for every item from their full conditionals. The draws
// of the chosen iterations go to "ITEM.OUT", "THET.OUT", "AVECT.COL" and
// "GVECT.COL"; the title and the answers to the questions to "GIBBS.LOG".
//
// Asks for the run title, the numbers of examinees and items, the seed, the
// first iteration to record, the iterations between recordings and the
// number of recordings; prints one line per iteration and ends silently.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/stop_signals.h"
#include "sampler/gibbs_chain.h"

using namespace irt;

namespace {

// The run title is a text of exactly 64 characters.
std::string FixedLength(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}

// How many times a loop from 1 to `limit` in steps of 1 runs: its counter is
// a single-precision number, which stops growing at 2^24.
int LoopCount(Single limit) {
  if (!(limit >= 1)) return 0;
  constexpr float kLast = 16777216.0f;  // 2^24
  return limit.value() >= kLast ? static_cast<int>(kLast) : static_cast<int>(limit.value());
}

// The answers of "IRPB.DAT", examinee after examinee and item after item
// within an examinee. They are collected as they are read, so that counts
// larger than the file end at its end rather than in the memory they ask for.
ResponseTable ReadResponses(Console& con, int ne, int ni) {
  InputFile& file = con.OpenInput("IRPB.DAT");
  std::vector<Single> read;
  for (int j = 1; j <= ne; ++j) {
    for (int i = 1; i <= ni; ++i) read.push_back(file.ReadNumber());
  }
  file.Close();
  ResponseTable u(ne, ni);
  std::size_t k = 0;
  for (int j = 1; j <= ne; ++j) {
    for (int i = 1; i <= ni; ++i) u(j, i) = read[k++];
  }
  return u;
}

struct ResultFiles {
  OutputFile &item, &thet, &avect, &gvect;
};

// One recording: the draws of iteration IT, a line per item or examinee.
void Record(GibbsChain& c, ResultFiles& f, Single it) {
  const Using picture{"####.#####"};
  for (int i = 1; i <= c.items; ++i) f.item.print(picture, it, Single(i), c.a(i), c.g(i));
  for (int j = 1; j <= c.examinees; ++j) f.thet.print(picture, it, Single(j), c.theta(j));
  for (int i = 1; i <= c.items; ++i) f.avect.print(picture, c.a(i));
  for (int i = 1; i <= c.items; ++i) f.gvect.print(picture, c.g(i));
  // A run stopped from outside keeps every recording it has made.
  for (OutputFile* file : {&f.item, &f.thet, &f.avect, &f.gvect}) file->Flush();
}

// Counts that would leave a table without items or with a negative number
// of examinees end the run: the sampler divides by the first and takes a
// square root from the second.
void RefuseCount(Console& con, const char* message) {
  con.print(message);
  EndProgramAfterFailure();
}

void Chaincal(Console& con) {
  OutputFile& log = con.OpenOutput("GIBBS.LOG");
  // Each answer is in the log as soon as it is given, whatever ends the run.
  log.PassEachLine();
  std::string title = FixedLength(con.AskText("ENTER TITLE FOR RUN= "), 64);
  log.print(title);
  Single ne = con.AskNumber("ENTER NUMBER OF EXAMINEES= ");
  log.print("NUMBER OF EXAMINEES= ", zone, ne);
  if (ne < 0) RefuseCount(con, "THE NUMBER OF EXAMINEES MUST NOT BE NEGATIVE");
  Single ni = con.AskNumber("ENTER NUMBER OF ITEMS= ");
  log.print("NUMBER OF ITEMS= ", zone, ni);
  if (ni < 1) RefuseCount(con, "THE NUMBER OF ITEMS MUST BE AT LEAST 1");

  const int examinees = LoopCount(ne), items = LoopCount(ni);
  GibbsChain c(ne, examinees, items, ReadResponses(con, examinees, items));

  c.seed = con.AskInteger("ENTER SEED FOR RN GENERATORS USE 6 DIGITS= ");
  log.print("RN SEED USED WAS= ", zone, Integer{c.seed});
  // The first call builds the shuffle table from the seed's magnitude; the
  // run's sequence then starts again from the seed itself.
  if (c.seed == std::numeric_limits<std::int32_t>::min()) FailProgram("Overflow");
  std::int32_t start = -c.seed;
  Single discarded;
  c.gen.UniformDeviate(start, discarded);

  StartValues(c);

  Single istart = con.AskNumber("ENTER ITERATION NUMBER TO START RECORDING= ");
  log.print("ITERATION NUMBER TO START RECORDING= ", zone, istart);
  Single t = con.AskNumber("ENTER NUMBER OF ITERATES BETWEEN RECORDINGS= ");
  log.print("NUMBER OF ITERATES BETWEEN RECORDINGS (T)= ", zone, t);
  Single num = con.AskNumber("ENTER NUMBER OF RECORDED ITERATES= ");
  log.print("NUMBER OF RECORDED ITERATES (NUM)= ", zone, num);
  log.Close();

  Single niter = (num - 1) * t + istart;
  ResultFiles files{con.OpenOutput("ITEM.OUT"), con.OpenOutput("THET.OUT"),
                    con.OpenOutput("AVECT.COL"), con.OpenOutput("GVECT.COL")};

  // Until the result files are closed, a signal that stops the run from
  // outside lets it end after a whole iteration, so that every file holds the
  // same number of whole recordings.
  StopSignals stops;

  // KT counts the iterations since the last recording; starting it at T - 1
  // records the first iteration at or after ISTART, then every T-th.
  Single kt = t - 1;
  for (Single it = 1; it <= niter;) {
    if (stops.Caught() != 0) break;
    con.print("ITERATION= ", it);
    // The line shows at once where it is watched, as the run's progress.
    con.terminal().ShowNow();
    DrawAugmentedResponses(c);
    DrawAbilities(c);
    // A stop that comes while a slope is being drawn again and again ends
    // the run there, without recording the unfinished iteration.
    if (!DrawItemParameters(c, [&stops] { return stops.Caught() != 0; })) break;
    if (it >= istart) {
      kt = kt + 1;
      if (kt == t) {
        kt = 0;
        Record(c, files, it);
      }
    }
    if (!Advance(it)) break;
  }
  files.thet.Close();
  files.item.Close();
  files.avect.Close();
  files.gvect.Close();
  stops.EndIfCaught();
}

}  // namespace

int main() { return RunProgram("chaincal", Chaincal); }
