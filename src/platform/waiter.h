#pragma once

// Sleeping without spinning. Abstract so that tests run waits instantly and
// count them.

#include <chrono>

namespace callroll {

// What a wait for input found when it returned.
enum class Wake {
  Input,   // input arrived or the limit passed: look again
  HangUp,  // SIGHUP has arrived (the console, or the caller on standard input, is gone)
  Ending,  // the process has been told to end
};

class Waiter {
 public:
  virtual ~Waiter() = default;

  // Blocks until the keyboard or the caller's line has input, the process is
  // told to end, or limit has passed, whichever comes first. Returns Ending
  // at once, without sleeping, once the process has been told to end; HangUp
  // once SIGHUP has arrived (at once the first time it finds it, after a
  // sleep as usual later, since on a serial device the run goes on).
  virtual Wake waitForInput(std::chrono::milliseconds limit) = 0;
  // Blocks for length, or until the process is told to end.
  virtual void pause(std::chrono::milliseconds length) = 0;
};

}  // namespace callroll
