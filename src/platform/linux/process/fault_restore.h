#pragma once

// The terminal settings a fault must still put back. When a fault inside
// the door (a bad pointer, an abort) ends the process, no destructor runs:
// the keyboard or the caller's line would stay raw. Whoever changes a
// terminal's settings keeps the settings found here until it restores them
// itself; the fault handler (signals.h) puts them back before the process
// takes the signal's default action and leaves its core dump.

#include <termios.h>

namespace callroll {

// One terminal's settings kept for a fault; empty until keep(), empty again
// after forget() or when it goes. At most a few live at once (the keyboard,
// the caller's line); beyond that keep() does nothing.
class FaultRestore {
 public:
  FaultRestore() = default;
  ~FaultRestore() { forget(); }
  FaultRestore(const FaultRestore&) = delete;
  FaultRestore& operator=(const FaultRestore&) = delete;

  // A fault from now on sets fd back to settings.
  void keep(int fd, const termios& settings);
  void forget();

 private:
  int slot_ = -1;
};

// Sets every kept terminal back. Async-signal-safe (tcsetattr alone), for
// the fault handler.
void restoreTerminalsAfterFault();

}  // namespace callroll
