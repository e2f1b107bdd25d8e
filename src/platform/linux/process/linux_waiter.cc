// Waits with ppoll (sleepUntilReady).
// Around each one the ending signals (signals.h) are blocked with
// pthread_sigmask from the check of their flags until ppoll, which lets them
// through atomically: a signal arriving after the check still ends the sleep
// at once instead of being noticed only at the limit.
// pause() keeps an absolute deadline on CLOCK_MONOTONIC, so interruptions
// do not stretch it. No timers, no signalfd, no threads.

#include "platform/linux/process/linux_waiter.h"

#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <csignal>
#include <utility>

#include "platform/linux/process/signals.h"
#include "platform/linux/process/timespec_of.h"

namespace callroll {
namespace {

std::chrono::nanoseconds monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Blocks the ending signals for its lifetime and gives the mask a ppoll
// should sleep with: the one found, with the ending signals let through.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    pthread_sigmask(SIG_BLOCK, &endingSignals(), &previous_);
    sleeping_ = previous_;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
      if (sigismember(&endingSignals(), signalNumber) == 1) sigdelset(&sleeping_, signalNumber);
    }
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  const sigset_t* sleepingMask() const { return &sleeping_; }

 private:
  sigset_t previous_;
  sigset_t sleeping_;
};

}  // namespace

Wake sleepUntilReady(pollfd* fds, nfds_t count, std::chrono::milliseconds limit, bool hangUpEnds) {
  installSignalHandlers();
  EndingSignalsHeld held;
  const bool over = terminationRequested() || (hangUpEnds && hangUpReceived());
  const auto length =
      over ? std::chrono::milliseconds(0) : std::max(limit, std::chrono::milliseconds(0));
  const timespec timeout = timespecOf(length);
  ppoll(fds, count, &timeout, held.sleepingMask());
  if (terminationRequested()) return Wake::Ending;
  return hangUpReceived() ? Wake::HangUp : Wake::Input;
}

LinuxWaiter::LinuxWaiter(std::function<int()> keyboardFd, std::function<int()> portFd)
    : keyboardFd_(std::move(keyboardFd)), portFd_(std::move(portFd)) {}

Wake LinuxWaiter::waitForInput(std::chrono::milliseconds limit) {
  // The first wait after SIGHUP does not sleep, so that the caller sees it.
  pollfd inputs[2] = {{keyboardFd_(), POLLIN, 0}, {portFd_(), POLLIN, 0}};
  const Wake wake = sleepUntilReady(inputs, 2, limit, !hangUpSeen_);
  if (wake == Wake::HangUp) hangUpSeen_ = true;
  return wake;
}

void LinuxWaiter::pause(std::chrono::milliseconds length) {
  const auto deadline = monotonicNow() + length;
  for (auto left = deadline - monotonicNow(); left > std::chrono::nanoseconds(0);
       left = deadline - monotonicNow()) {
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(left);
    if (sleepUntilReady(nullptr, 0, rest, false) == Wake::Ending) return;
  }
}

}  // namespace callroll
