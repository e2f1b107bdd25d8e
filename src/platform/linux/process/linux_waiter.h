#pragma once

// Waiting on Linux: ppoll on the keyboard and the caller's line, woken by
// input, by the limit, or by an ending signal.

#include <poll.h>

#include <chrono>
#include <functional>

#include "platform/waiter.h"

namespace callroll {

// Every wait for input, for room to send on the serial line or the socket,
// or for a stalled screen goes through it. Sleeps in ppoll on fds (negative
// descriptors are skipped) until one is ready or limit passes, and ends at
// once when an ending signal (signals.h) arrives, even between the look at
// the flags and the sleep. Once the process has been told to end, or has had
// SIGHUP where hangUpEnds, it does not sleep at all: it only fills in what is
// ready now. Answers Ending once told to end, HangUp once SIGHUP has arrived,
// Input otherwise; revents tell what is ready either way.
Wake sleepUntilReady(pollfd* fds, nfds_t count, std::chrono::milliseconds limit, bool hangUpEnds);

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
