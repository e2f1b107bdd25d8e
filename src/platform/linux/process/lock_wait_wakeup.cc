// The lock wait's timer as the ending signals' handler sees it.
//
// System calls: timer_settime (async-signal-safe) from a signal handler.

#include "platform/linux/process/lock_wait_wakeup.h"

#include <atomic>
#include <cerrno>

namespace callroll {
namespace {

// Between the ticks once an ending signal came: short enough that a wait
// told to end is not noticeably held up, long enough to cost nothing.
constexpr long kTickNanoseconds = 50'000'000;

// Written by the wait, read by a handler that may interrupt it anywhere:
// the timer is stored before the flag that says it is there, and the flag
// cleared before the timer goes.
timer_t waitTimer{};
std::atomic<bool> waitTimerRegistered{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void registerLockWaitTimer(timer_t timer) {
  waitTimer = timer;
  waitTimerRegistered.store(true);
}

void unregisterLockWaitTimer() { waitTimerRegistered.store(false); }

void startWaitTimerTicking() {
  if (!waitTimerRegistered.load()) return;
  const int interruptedErrno = errno;  // the interrupted code may be about to read it
  itimerspec ticking{};
  ticking.it_value.tv_nsec = kTickNanoseconds;
  ticking.it_interval.tv_nsec = kTickNanoseconds;
  ::timer_settime(waitTimer, 0, &ticking, nullptr);
  errno = interruptedErrno;
}

}  // namespace callroll
