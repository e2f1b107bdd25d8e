#pragma once

// The display side of the run's state.

namespace callroll {

struct DisplaySession {
  bool localMode = false;      // the caller sits at the console: nothing goes to a port
  bool portOpen = false;       // SerialPort::open has been called
  bool stopRequested = false;  // the caller answered a page prompt with S
  int pageCount = 0;           // lines shown since the last page prompt
};

}  // namespace callroll
