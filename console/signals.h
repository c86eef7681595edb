// Every signal handler of the suite is installed and put back here, under
// one set of rules:
// - a signal that was ignored when the program started stays ignored (SIGHUP
//   under nohup, SIGINT for a job a script starts in the background), so
//   such a program has no break key;
// - a handler only notes the signal, and is installed with SA_RESTART, so
//   that a write a caught signal interrupts is not taken for a failed one;
//   the waits that a signal must end (a question, the key wait) are calls
//   that a signal always interrupts (ppoll);
// - a program that ends by a signal it caught first flushes the console and
//   reports lost output, and only then puts back the signal's default
//   action, unblocks it and raises it (RunProgram does this).
#pragma once

#include <signal.h>

#include <initializer_list>

namespace irt {

// Records how every signal the suite catches was set when the program
// started, and ignores SIGXFSZ, so that a write past a file-size limit fails
// and is reported as a full disk. Called once, first of all.
void NoteSignalsAtStart();

// The signals below caught while it lives: each one caught is noted
// (CaughtSignal, SignalCaught), and the earlier actions are put back when it
// goes. A signal that was ignored at the start is left alone.
class CaughtSignals {
 public:
  explicit CaughtSignals(std::initializer_list<int> signals);
  ~CaughtSignals() { Release(); }
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;

  // Puts back the earlier actions now.
  void Release();

 private:
  static constexpr int kMost = 4;
  int signal_[kMost] = {};
  struct sigaction before_[kMost] {};
  int count_ = 0;
};

// `signals` held back while it lives (the ones not ignored at the start),
// for a moment that no signal may cut, or for a wait that takes them: a
// signal held back is taken by its handler when they are let through again.
class HeldBackSignals {
 public:
  explicit HeldBackSignals(std::initializer_list<int> signals);
  ~HeldBackSignals() { LetThrough(); }
  HeldBackSignals(const HeldBackSignals&) = delete;
  HeldBackSignals& operator=(const HeldBackSignals&) = delete;

  // Holds these back too, until all are let through.
  void Also(std::initializer_list<int> signals);

  // The mask to wait with (ppoll): the one before, with the signals held
  // back let through.
  const sigset_t* waiting() const { return &waiting_; }
  void LetThrough();

 private:
  sigset_t before_, waiting_;
  bool held_back_ = true;
};

// The end of a time of catching `signals`: those held back reach their
// handlers, and the earlier actions are put back with the signals held back
// a moment longer, so that each signal is either noted before the handlers
// go or meets the earlier action after them, and none is lost between.
void EndCatching(HeldBackSignals& held, std::initializer_list<int> signals,
                 std::initializer_list<CaughtSignals*> caught);

// The first signal caught since the last ClearCaughtSignal, 0 when none.
int CaughtSignal();
// Whether `signal` has been caught since then, first or not.
bool SignalCaught(int signal);
void ClearCaughtSignal();

// Ends the process by `signal`, with its default action.
void RaiseWithDefaultAction(int signal);

// The signals that stop a run from outside, the break key (SIGINT), SIGTERM
// and SIGHUP: while a program writes files that must stay whole, it catches
// them instead of dying at once, ends at a moment of its choice, and only
// then ends as the signal asks.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The stop signals, for holding them back while the files are readied.
  static constexpr std::initializer_list<int> kSignals = {SIGINT, SIGTERM, SIGHUP};

  // The first signal caught, 0 while none has been.
  int Caught() const { return CaughtSignal(); }

  // Puts back the earlier actions; then, when a signal was caught, ends the
  // program by it: the break key as at a question ("*Break*"), the others
  // with nothing more on the console.
  void EndIfCaught();

  // A run that fails while the signals are caught keeps them caught until
  // its files are closed as they stand (a signal meanwhile would tear them):
  // then this puts back the earlier actions.
  static void Release();

  // A stop caught and not yet acted on, 0 when there is none: a run that then
  // ends with a report ends by it.
  static int Pending();
  // The same, which is acted on from now.
  static int TakePending();
};

}  // namespace irt
