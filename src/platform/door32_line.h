#pragma once

// The caller's line as a DOOR32.SYS names it: its first line the comm type
// (0 local, 1 serial, 2 telnet), its second the handle. Lines end at CR LF,
// CR or LF, and blanks around a value are ignored. The run and the sysop's
// check read it here alike; each says in its own words what is wrong.

#include <string>
#include <string_view>

namespace callroll {

struct Door32LineText {
  enum class Line {
    Board,   // comm type 0: the line as without DOOR32.SYS (the handle is not used)
    Device,  // a serial device the board opened, on the handle
    Socket,  // the caller's socket, on the handle
    None,    // no line a run can use; fault says why
  };
  enum class Fault {
    None,
    Empty,     // not even a comm type
    CommType,  // a comm type other than 0, 1 and 2
    NoHandle,  // the file ends before the handle
    Handle,    // a handle that is not a whole number from 0 up (a board's -1)
  };
  Line line = Line::None;
  // For Board, what line 2 holds when it is a whole number (some boards put
  // the caller's socket there even for comm type 0), else -1.
  int handle = -1;
  Fault fault = Fault::None;
  std::string faultyText;  // the comm type's or the handle's line, as it stands
};

Door32LineText readDoor32Line(std::string_view bytes);

}  // namespace callroll
