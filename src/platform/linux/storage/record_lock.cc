// Record locks with a time limit.
//
// System calls: fcntl (F_SETLK, F_OFD_SETLK, and the waiting F_SETLKW,
// F_OFD_SETLKW); timer_create, timer_settime and timer_delete for the
// wait's timer (signals.h: lockTimerSignal), each wait installing the
// signal handlers first if the run has not yet; sigprocmask and
// sigtimedwait to clear a tick still pending after the wait.
//
// A wait blocks in the kernel, which hands the lock to a waiter as soon as
// its holder lets go (a loop of tries and pauses let a busy lock pass to
// whoever tried at the right moment, so a node could wait for seconds while
// others took turns). It makes one blocking request and keeps it: its timer
// is armed once, for the limit, and nothing else interrupts the request
// while nothing asks the wait to end. A network file system carries that;
// a timer that ticked through every wait made each waiter cancel and renew
// its request at the server many times a second, and under 30 waiters the
// server stopped answering.
//
// The ending signals interrupt the blocked fcntl themselves, since their
// handlers are installed without SA_RESTART. One that arrives between the
// loop's look at the flags and the fcntl starts the registered timer
// ticking (lock_wait_wakeup.h), so the fcntl ends at the next tick and the
// loop sees the flag. Every round arms the timer afresh for what is left,
// which also stops such a ticking once the loop has looked.
//
// Left out: F_SETLKW's deadlock detection for process-owned locks (EDEADLK
// ends the wait as a failure; the run goes on without the lock).

#include "platform/linux/storage/record_lock.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/process/lock_wait_wakeup.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/timespec_of.h"

namespace callroll {
namespace {

// Between tries when no timer can be had.
constexpr std::chrono::milliseconds kRetryPause{10};

// A monotonic timer raising lockTimerSignal, for the span of one wait,
// registered for the ending signals to start ticking. When the wait ends, a
// tick still pending is taken, so that it interrupts nothing after the
// wait.
class WaitTimer {
 public:
  WaitTimer() {
    installSignalHandlers();
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = lockTimerSignal();
    valid_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    if (valid_) registerLockWaitTimer(timer_);
  }
  ~WaitTimer() {
    if (!valid_) return;
    unregisterLockWaitTimer();
    sigset_t tick;
    sigemptyset(&tick);
    sigaddset(&tick, lockTimerSignal());
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &tick, &before);
    ::timer_delete(timer_);
    const timespec none{0, 0};
    while (::sigtimedwait(&tick, nullptr, &none) > 0) {
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;

  bool valid() const { return valid_; }
  // One tick, after length, and none after it.
  void armOnce(std::chrono::nanoseconds length) {
    itimerspec once{};
    once.it_value =
        timespecOf(std::max<std::chrono::nanoseconds>(length, std::chrono::nanoseconds(1)));
    ::timer_settime(timer_, 0, &once, nullptr);
  }

 private:
  timer_t timer_{};
  bool valid_ = false;
};

void pauseFor(std::chrono::nanoseconds length) {
  const timespec pause = timespecOf(length);
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);  // a signal only ends it early
}

bool heldByAnother(int error) { return error == EACCES || error == EAGAIN || error == EINTR; }

}  // namespace

struct flock writeLockOn(off_t start, off_t length) {
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  return request;
}

bool lockWithin(int fd, int command, struct flock request, std::chrono::milliseconds limit,
                GivingWay givingWay) {
  // A free lock, the usual case, costs one call and no timer.
  if (::fcntl(fd, command, &request) == 0) return true;
  if (!heldByAnother(errno)) return false;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool givenWay = false;
  WaitTimer timer;
  const int waitingCommand = command == F_OFD_SETLK ? F_OFD_SETLKW : F_SETLKW;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::nanoseconds(0)) return false;
    // Armed before the look at the flags: a signal after the look finds the
    // timer registered and starts it ticking.
    if (timer.valid()) timer.armOnce(left);
    if (!givenWay && givingWay.givesWay != nullptr && givingWay.givesWay()) {
      givenWay = true;
      deadline = std::min(deadline, std::chrono::steady_clock::now() + givingWay.grace);
      continue;
    }
    if (timer.valid()) {
      if (::fcntl(fd, waitingCommand, &request) == 0) return true;
      if (errno != EINTR) return false;
    } else {
      pauseFor(std::min<std::chrono::nanoseconds>(kRetryPause, left));
      if (::fcntl(fd, command, &request) == 0) return true;
      if (!heldByAnother(errno)) return false;
    }
  }
}

}  // namespace callroll
