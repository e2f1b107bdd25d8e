#pragma once

// Waiting on Linux: ppoll on the keyboard and the caller's line, woken by
// input, by the limit, or by an ending signal.

#include <chrono>
#include <functional>

#include "platform/waiter.h"

namespace callroll {

class LinuxWaiter : public Waiter {
 public:
  // Each function gives, at every wait, the descriptor to watch for input,
  // or -1 for none (no keyboard, a line not open or hung up).
  LinuxWaiter(std::function<int()> keyboardFd, std::function<int()> portFd);

  // Returns Ending at once when the process has been told to end, and HangUp
  // at once the first time it finds SIGHUP arrived; later waits sleep as
  // usual before they answer HangUp, since on a serial device SIGHUP only
  // means the console has gone.
  Wake waitForInput(std::chrono::milliseconds limit) override;
  // Sleeps until length has passed on the monotonic clock; other signals
  // (SIGHUP too) do not shorten it.
  void pause(std::chrono::milliseconds length) override;

 private:
  std::function<int()> keyboardFd_;
  std::function<int()> portFd_;
  bool hangUpSeen_ = false;
};

}  // namespace callroll
