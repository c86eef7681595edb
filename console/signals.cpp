#include "console/signals.h"

#include <optional>

#include "console/console.h"

namespace irt {
namespace {

// The signals whose handlers are installed here.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Which of them were ignored at the start; until NoteSignalsAtStart runs
// (in tests that drive the console in process) none counts as ignored.
bool g_ignored_at_start[sizeof kHandled / sizeof kHandled[0]] = {};

bool IgnoredAtStart(int signal) {
  for (std::size_t i = 0; i < sizeof kHandled / sizeof kHandled[0]; ++i) {
    if (kHandled[i] == signal) return g_ignored_at_start[i];
  }
  return false;
}

// The first signal caught, and all of them as a set of bits. The handler
// holds every signal it is installed for back while it runs, so that two
// cannot change these at once.
volatile sig_atomic_t g_caught = 0;
volatile sig_atomic_t g_caught_bits = 0;
void Note(int signal) {
  if (g_caught == 0) g_caught = signal;
  if (signal < 31) g_caught_bits = g_caught_bits | (1 << signal);
}

bool g_stop_armed = false;  // stop signals caught and not yet acted on
// The stop signals' handlers, from a StopSignals on, until the run's files
// are in order.
std::optional<CaughtSignals> g_stop_handlers;

}  // namespace

void NoteSignalsAtStart() {
  for (std::size_t i = 0; i < sizeof kHandled / sizeof kHandled[0]; ++i) {
    struct sigaction now{};
    g_ignored_at_start[i] = sigaction(kHandled[i], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

HeldBackSignals::HeldBackSignals(std::initializer_list<int> signals) {
  sigprocmask(SIG_BLOCK, nullptr, &before_);
  waiting_ = before_;
  Also(signals);
}

void HeldBackSignals::Also(std::initializer_list<int> signals) {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : signals) {
    if (!IgnoredAtStart(signal)) sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, nullptr);
  for (int signal : signals) {
    if (sigismember(&held, signal) == 1) sigdelset(&waiting_, signal);
  }
}

void HeldBackSignals::LetThrough() {
  if (held_back_) sigprocmask(SIG_SETMASK, &before_, nullptr);
  held_back_ = false;
}

CaughtSignals::CaughtSignals(std::initializer_list<int> signals) {
  struct sigaction note{};
  note.sa_handler = Note;
  note.sa_flags = SA_RESTART;
  sigemptyset(&note.sa_mask);
  for (int signal : signals) sigaddset(&note.sa_mask, signal);
  for (int signal : signals) {
    if (IgnoredAtStart(signal) || count_ == kMost) continue;
    if (sigaction(signal, &note, &before_[count_]) == 0) signal_[count_++] = signal;
  }
}

void CaughtSignals::Release() {
  for (; count_ > 0; --count_) sigaction(signal_[count_ - 1], &before_[count_ - 1], nullptr);
}

void EndCatching(HeldBackSignals& held, std::initializer_list<int> signals,
                 std::initializer_list<CaughtSignals*> caught) {
  held.LetThrough();
  HeldBackSignals again(signals);
  for (CaughtSignals* handlers : caught) handlers->Release();
}

int CaughtSignal() { return g_caught; }
bool SignalCaught(int signal) { return signal < 31 && (g_caught_bits & (1 << signal)) != 0; }
void ClearCaughtSignal() {
  g_caught = 0;
  g_caught_bits = 0;
}

void RaiseWithDefaultAction(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

StopSignals::StopSignals() {
  ClearCaughtSignal();
  g_stop_handlers.emplace(kSignals);
  g_stop_armed = true;
}

void StopSignals::Release() { g_stop_handlers.reset(); }

void StopSignals::EndIfCaught() {
  Release();
  g_stop_armed = false;
  int signal = CaughtSignal();
  if (signal == SIGINT) throw ProgramBreak{};
  if (signal != 0) throw ProgramSignal{signal};
}

int StopSignals::Pending() { return g_stop_armed ? CaughtSignal() : 0; }

int StopSignals::TakePending() {
  int signal = Pending();
  g_stop_armed = false;
  return signal;
}

}  // namespace irt
