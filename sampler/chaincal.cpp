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
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/signals.h"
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

// Counts and answers that the sampler cannot work with end the run with a
// message of the program's own.
template <class... Items>
[[noreturn]] void Refuse(Console& con, const Items&... message) {
  con.print(message...);
  EndProgramAfterFailure();
}

// The counts and the iteration number are single-precision numbers, which
// count without a gap only up to 2^24.
constexpr float kLargestCount = 16777216.0f;

// The answers of "IRPB.DAT", examinee after examinee and item after item
// within an examinee. They are collected as they are read, so that counts
// larger than the file end at its end rather than in the memory they ask for.
// Once all are read, the first that is not 0 or 1 ends the run.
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
    for (int i = 1; i <= ni; ++i) {
      Single answer = read[k++];
      if (!(answer == 0) && !(answer == 1)) {
        Refuse(con, "THE ANSWER OF EXAMINEE", Integer{j}, "TO ITEM", Integer{i}, "IS NOT 0 OR 1");
      }
      u(j, i) = answer;
    }
  }
  return u;
}

struct ResultFiles {
  OutputFile &item, &thet, &avect, &gvect;
  std::array<OutputFile*, 4> all() { return {&item, &thet, &avect, &gvect}; }
};

// One recording: the draws of iteration IT, a line per item or examinee.
// It is a whole recording in every file once it is in all four: a run that
// fails before then cuts each file back to the recording before.
void Record(GibbsChain& c, ResultFiles& f, Single it) {
  const Using picture{"####.#####"};
  for (int i = 1; i <= c.items; ++i) f.item.print(picture, it, Single(i), c.a(i), c.g(i));
  for (int j = 1; j <= c.examinees; ++j) f.thet.print(picture, it, Single(j), c.theta(j));
  for (int i = 1; i <= c.items; ++i) f.avect.print(picture, c.a(i));
  for (int i = 1; i <= c.items; ++i) f.gvect.print(picture, c.g(i));
  // A run stopped from outside keeps every recording it has made.
  for (OutputFile* file : f.all()) file->Flush();
  for (OutputFile* file : f.all()) file->EndRecord();
}

void Chaincal(Console& con) {
  OutputFile& log = con.OpenOutput("GIBBS.LOG");
  // Each answer is in the log as soon as it is given, whatever ends the run.
  log.PassEachLine();
  std::string title = FixedLength(con.AskText("ENTER TITLE FOR RUN= "), 64);
  log.print(title);
  Single ne = con.AskNumber("ENTER NUMBER OF EXAMINEES= ");
  log.print("NUMBER OF EXAMINEES= ", zone, ne);
  if (ne < 0) Refuse(con, "THE NUMBER OF EXAMINEES MUST NOT BE NEGATIVE");
  if (ne > kLargestCount) Refuse(con, "THE NUMBER OF EXAMINEES MUST BE AT MOST 16777216");
  Single ni = con.AskNumber("ENTER NUMBER OF ITEMS= ");
  log.print("NUMBER OF ITEMS= ", zone, ni);
  if (ni < 1) Refuse(con, "THE NUMBER OF ITEMS MUST BE AT LEAST 1");
  if (ni > kLargestCount) Refuse(con, "THE NUMBER OF ITEMS MUST BE AT MOST 16777216");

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
  if (niter > kLargestCount) Refuse(con, "THE RUN MUST END BY ITERATION 16777216");

  // The result files are opened before they are emptied: a run ended while
  // one of them is being opened (a FIFO waits for its reader) leaves the
  // last run's results as they were.
  using enum OutputFile::Emptied;
  ResultFiles files{con.OpenOutput("ITEM.OUT", Later), con.OpenOutput("THET.OUT", Later),
                    con.OpenOutput("AVECT.COL", Later), con.OpenOutput("GVECT.COL", Later)};
  // Once all four are open they are emptied, with the stop signals held back
  // until these are caught, so that no moment leaves files of two runs. From
  // then until the files are closed, a signal that stops the run from outside
  // lets it end after a whole iteration, so that every file holds the same
  // number of whole recordings.
  HeldBackSignals held(StopSignals::kSignals);
  for (OutputFile* file : files.all()) {
    file->EmptyIfRegular();
    file->KeepWholeRecords();
  }
  StopSignals stops;
  held.LetThrough();

  // KT counts the iterations since the last recording; starting it at T - 1
  // records the first iteration at or after ISTART, then every T-th.
  Single kt = t - 1;
  ItemDraws unfinished;
  for (Single it = 1; it <= niter;) {
    if (stops.Caught() != 0) break;
    con.print("ITERATION= ", it);
    // The line shows at once where it is watched, as the run's progress.
    con.terminal().ShowNow();
    DrawAugmentedResponses(c);
    DrawAbilities(c);
    // A stop that comes while a slope is being drawn again and again ends
    // the run there, and so does a slope that stays at or below 0; the
    // unfinished iteration is not recorded.
    unfinished = DrawItemParameters(c, [&stops] { return stops.Caught() != 0; });
    if (unfinished.end != ItemDraws::End::Drawn) break;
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
  if (unfinished.end == ItemDraws::End::NoPositiveSlope) {
    Refuse(con, "NO POSITIVE SLOPE DRAWN FOR ITEM", Integer{unfinished.item}, "IN",
           Integer{kMostSlopeAttempts}, "TRIES");
  }
}

}  // namespace

int main() { return RunProgram("chaincal", Chaincal); }
