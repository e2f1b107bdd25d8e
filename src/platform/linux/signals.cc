// Signal handling through sigaction. The handlers only set sig_atomic_t
// flags; nothing else is safe to do there. No SA_RESTART, so a signal
// interrupts blocking calls and their loops look at the flags.

#include "platform/linux/signals.h"

#include <csignal>

namespace callroll {
namespace {

// Each would otherwise end the process and leave the caller's line raw.
constexpr int kTerminating[] = {SIGTERM, SIGINT, SIGQUIT, SIGUSR1,  SIGUSR2,
                                SIGALRM, SIGPWR, SIGXCPU, SIGVTALRM};
constexpr int kIgnored[] = {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ};

volatile std::sig_atomic_t termination = 0;
volatile std::sig_atomic_t hangUp = 0;

extern "C" void noteSignal(int signalNumber) {
  if (signalNumber == SIGHUP) {
    hangUp = 1;
  } else {
    termination = 1;
  }
}

sigset_t makeEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  for (int signalNumber : kTerminating) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  // A handler running for one ending signal is not interrupted by another.
  action.sa_mask = endingSignals();
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  for (int signalNumber : kTerminating) sigaction(signalNumber, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signalNumber : kIgnored) sigaction(signalNumber, &ignore, nullptr);

  // A board may start the door with some of them blocked; a wait relies on
  // their getting through outside its check of the flags.
  sigprocmask(SIG_UNBLOCK, &endingSignals(), nullptr);
}

bool terminationRequested() { return termination != 0; }
bool hangUpReceived() { return hangUp != 0; }

const sigset_t& endingSignals() {
  static const sigset_t set = makeEndingSignals();
  return set;
}

}  // namespace callroll
