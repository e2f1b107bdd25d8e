#pragma once

// DOOR32.SYS, as socket-passing boards write it beside or instead of
// DOOR.SYS. Its first two lines name the caller's line: line 1 the comm type
// (0 local, 1 serial, 2 telnet), line 2 the handle of the caller's
// connection. The caller's own fields, which the run takes from it when
// there is no DOOR.SYS, are read in bulletin/door32_caller.h.

#include <string>
#include <string_view>

#include "platform/linux/caller_line.h"

namespace callroll {

// The line a DOOR32.SYS names, and why it cannot be used when it cannot.
struct Door32Line {
  CallerLine line;
  // kOk, or the failure number for the error log (core/run_failure.h): what
  // reading the file answered (53 for a missing one); 62 for a file that
  // ends before the comm type or, for types 1 and 2, before the handle; 5
  // for a comm type other than 0, 1 and 2; 64 for a handle that is not a
  // whole number from 0 up (a board's -1); 57 for a handle that is not an
  // open socket (type 2) or terminal (type 1). The line is then Unopened.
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
// the socket on the handle. Lines end at CR LF, CR or LF; blanks around a
// value are ignored. The descriptor is not checked here.
Door32Line callerLineFromDoor32(std::string_view bytes);

// Reads the file at path and parses it; the descriptor is not checked.
Door32Line readDoor32File(const std::string& path);

// readDoor32File with the descriptor checked as checkedCallerLine does, and
// for comm type 0 the socket on line 2 looked for. Call it before the door
// opens any file of its own.
Door32Line usableDoor32Line(const std::string& path);

}  // namespace callroll
