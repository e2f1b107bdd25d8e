#pragma once

// The system clock: the local date and time for the caller's line, and a
// monotonic reading for the limits of waits. Abstract so that tests can set
// the time.

#include <chrono>

#include "core/local_time.h"

namespace callroll {

class Clock {
 public:
  virtual ~Clock() = default;

  virtual LocalTime localTime() = 0;
  // Time since an arbitrary fixed point; never goes back.
  virtual std::chrono::milliseconds monotonic() = 0;
};

}  // namespace callroll
