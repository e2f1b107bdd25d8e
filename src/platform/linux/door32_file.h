#pragma once

// The caller's line a DOOR32.SYS names (its layout: core/door32_sys.h), read
// from the file and its handle checked before the run begins.

#include <string>
#include <string_view>

#include "platform/linux/line/caller_line.h"

namespace callroll {

// The line a DOOR32.SYS names, and why it cannot be used when it cannot.
struct Door32Line {
  CallerLine line;
  // kOk, or the failure number for the error log (core/run_failure.h): what
  // reading the file answered (53 for a missing one); door32LineFailure's
  // for a file that names no line; 57 for a handle that is not an open
  // socket (type 2) or terminal (type 1). The line is then Unopened.
  int failure = 0;
  // For comm type 0 after usableDoor32Line: the handle on line 2 when it is
  // a connected socket of the door's other than its standard descriptors, a
  // caller the board may mean to be on it (otherwise -1). The line stays the
  // board's own: only --socket makes that socket the caller's line.
  int localSocket = -1;

  bool operator==(const Door32Line&) const = default;
};

// Comm type 0: the line as without DOOR32.SYS (line 2 is not read; boards
// write -1 or a socket number there). 1: the serial device on the handle. 2:
// the socket on the handle. The descriptor is not checked here.
Door32Line callerLineFromDoor32(std::string_view bytes);

// Reads the file at path and parses it; the descriptor is not checked.
Door32Line readDoor32File(const std::string& path);

// readDoor32File with the descriptor checked as checkedCallerLine does, and
// for comm type 0 the socket on line 2 looked for. Call it before the door
// opens any file of its own.
Door32Line usableDoor32Line(const std::string& path);

}  // namespace callroll
