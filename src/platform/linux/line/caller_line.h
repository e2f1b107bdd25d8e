#pragma once

// Which line the caller is on, as the door's command line or a DOOR32.SYS
// file names it before the run begins.

namespace callroll {

struct CallerLine {
  enum class Kind {
    Board,     // "COM<n>" in the current directory, else standard input and output
    Socket,    // the caller's connected socket, inherited on descriptor
    Device,    // a serial device the board opened, inherited on descriptor
    Unopened,  // named, but not there: the line cannot be opened
  };
  Kind kind = Kind::Board;
  int descriptor = -1;  // for Socket and Device

  bool operator==(const CallerLine&) const = default;
};

// line itself when its descriptor is of the kind named: a connected stream
// socket for Socket, a terminal for Device; otherwise Unopened. Call before
// the door opens any file, so that the number of a descriptor the board left
// closed has not been taken by one of the door's own files.
CallerLine checkedCallerLine(const CallerLine& line);

}  // namespace callroll
