// The clock on Linux.
//
// System calls: time and localtime_r (after tzset, since localtime_r need not
// look at TZ again) for the local time; clock_gettime(CLOCK_MONOTONIC) for
// elapsed time, which jumps of the wall clock never move.
//
// Left out: seconds, the year and the weekday, which the run does not use.

#include "platform/linux/process/linux_clock.h"

#include <time.h>

namespace callroll {

LocalTime LinuxClock::localTime() {
  tzset();
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return LocalTime{};
  return LocalTime{local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::chrono::milliseconds LinuxClock::monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace callroll
