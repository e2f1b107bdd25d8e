// Record locks with a time limit.
//
// System calls: fcntl (F_SETLK, F_OFD_SETLK) and clock_nanosleep between
// tries. A signal only ends a pause early; the loop then looks again.
//
// Left out: F_SETLKW, which waits without a limit.

#include "platform/linux/record_lock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace callroll {
namespace {

// Short enough that a lock given back is taken at once, long enough that a
// wait costs no measurable CPU.
constexpr std::chrono::milliseconds kLockRetryPause{10};

void pauseFor(std::chrono::nanoseconds length) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  const timespec pause{static_cast<time_t>(seconds.count()),
                       static_cast<long>((length - seconds).count())};
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);  // a signal only ends it early
}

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
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool givenWay = false;
  for (;;) {
    if (::fcntl(fd, command, &request) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!givenWay && givingWay.givesWay != nullptr && givingWay.givesWay()) {
      givenWay = true;
      deadline = std::min(deadline, now + givingWay.grace);
    }
    if (now >= deadline) return false;
    pauseFor(std::min<std::chrono::nanoseconds>(kLockRetryPause, deadline - now));
  }
}

}  // namespace callroll
