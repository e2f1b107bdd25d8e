#pragma once

// Sleeping without spinning. Abstract so that tests run waits instantly and
// count them.

#include <chrono>

namespace callroll {

class Waiter {
 public:
  virtual ~Waiter() = default;

  // Blocks until the keyboard or the caller's line has input, the process is
  // told to end, or limit has passed, whichever comes first.
  virtual void waitForInput(std::chrono::milliseconds limit) = 0;
  // Blocks for length, or until the process is told to end.
  virtual void pause(std::chrono::milliseconds length) = 0;
};

}  // namespace callroll
