#include "platform/linux/signals.h"

#include <csignal>
#include <initializer_list>

namespace callroll {
namespace {

volatile std::sig_atomic_t termination = 0;
volatile std::sig_atomic_t hangUp = 0;
sigset_t ending;

extern "C" void noteSignal(int signalNumber) {
  if (signalNumber == SIGHUP) {
    hangUp = 1;
  } else {
    termination = 1;
  }
}

}  // namespace

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR and loops look at the flags
  sigemptyset(&ending);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signalNumber, &action, nullptr);
    sigaddset(&ending, signalNumber);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGTTOU, &ignore, nullptr);
  sigaction(SIGTTIN, &ignore, nullptr);
}

bool terminationRequested() { return termination != 0; }
bool hangUpReceived() { return hangUp != 0; }
const sigset_t& endingSignals() { return ending; }

}  // namespace callroll
