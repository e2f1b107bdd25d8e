// Signal handling through sigaction. The handlers only set sig_atomic_t
// flags; nothing else is safe to do there. No SA_RESTART, so a signal
// interrupts blocking calls and their loops look at the flags. SIGQUIT and
// the fault signals keep their default actions.

#include "platform/linux/signals.h"

#include <csignal>
#include <initializer_list>

namespace callroll {
namespace {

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
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signalNumber : {SIGPIPE, SIGTTOU, SIGTTIN}) sigaction(signalNumber, &ignore, nullptr);
}

bool terminationRequested() { return termination != 0; }
bool hangUpReceived() { return hangUp != 0; }

const sigset_t& endingSignals() {
  static const sigset_t set = makeEndingSignals();
  return set;
}

}  // namespace callroll
