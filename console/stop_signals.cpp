/*
 * Notes the first stop signal that arrives while a StopSignals is alive and lets the program act
 * on it later. The constructor swaps OnStop in for the present actions, Release swaps them back,
 * and EndIfCaught turns a noted signal into an exception.
 */
#include "console/stop_signals.h"

#include <signal.h>

#include "console/console.h"

namespace irt {
namespace {

constexpr int kStopSignal[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_caught = 0;

void OnStop(int signal) {
  if (g_caught == 0) g_caught = signal;
}

}  // namespace

StopSignals::StopSignals() {
  g_caught = 0;
  struct sigaction on_stop{};
  on_stop.sa_handler = OnStop;
  on_stop.sa_flags = SA_RESTART;
  sigemptyset(&on_stop.sa_mask);
  for (int signal : kStopSignal) sigaddset(&on_stop.sa_mask, signal);
  for (int i = 0; i < kSignals; ++i) {
    struct sigaction now{};
    // A null new action only reads the present one, so an ignored signal never gets a handler, not
    // even for a moment.
    if (sigaction(kStopSignal[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kStopSignal[i], &on_stop, &before_[i]) == 0;
  }
}

StopSignals::~StopSignals() { Release(); }

int StopSignals::Caught() const { return g_caught; }

void StopSignals::Release() {
  for (int i = 0; i < kSignals; ++i) {
    if (!installed_[i]) continue;
    sigaction(kStopSignal[i], &before_[i], nullptr);
    installed_[i] = false;
  }
}

void StopSignals::EndIfCaught() {
  Release();
  int signal = g_caught;
  if (signal == SIGINT) throw ProgramBreak{};
  if (signal != 0) throw ProgramSignal{signal};
}

}  // namespace irt
