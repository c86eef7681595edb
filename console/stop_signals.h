// The signals that stop a run from outside: the break key (SIGINT), SIGTERM
// and SIGHUP. While a program writes files that must stay whole, it catches
// them instead of dying at once, ends at a moment of its choice, and only
// then ends as the signal asks.
#pragma once

#include <signal.h>

namespace irt {

class StopSignals {
 public:
  // Catches the three signals, restarting the system calls they interrupt,
  // so that a write on the console is not taken for a failed one. A signal
  // that the program was started with ignored stays ignored.
  StopSignals();
  // Puts back the actions that were there before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal caught, 0 while none has been.
  int Caught() const;

  // Puts back the earlier actions; then, when a signal was caught, ends the
  // program by it: the break key as at a question ("*Break*", status 130),
  // the others with nothing more on the console, by the signal itself.
  void EndIfCaught();

 private:
  void Release();

  static constexpr int kSignals = 3;
  struct sigaction before_[kSignals] {};
  bool installed_[kSignals] = {};
};

}  // namespace irt
