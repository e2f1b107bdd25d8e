#pragma once

// A length of time as the timespec that ppoll, timers and clock_nanosleep
// take.

#include <time.h>

#include <chrono>

namespace callroll {

// length, from 0 up, in whole seconds and the nanoseconds past them.
inline timespec timespecOf(std::chrono::nanoseconds length) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((length - seconds).count())};
}

}  // namespace callroll
