#pragma once

// The system clock on Linux: local time as the C library sees it (TZ is
// honoured) and CLOCK_MONOTONIC for the limits of waits.

#include <chrono>

#include "platform/clock.h"

namespace callroll {

class LinuxClock : public Clock {
 public:
  // Reads TZ afresh on every call.
  LocalTime localTime() override;
  std::chrono::milliseconds monotonic() override;
};

}  // namespace callroll
