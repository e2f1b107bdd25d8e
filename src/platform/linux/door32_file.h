#pragma once

// DOOR32.SYS, as socket-passing boards write it beside DOOR.SYS. Only its
// first two lines matter here: line 1 the comm type (0 local, 1 serial, 2
// telnet), line 2 the handle of the caller's connection. DOOR.SYS stays the
// drop file the run reads; DOOR32.SYS only names the line.

#include <string>
#include <string_view>

#include "platform/linux/caller_line.h"

namespace callroll {

// Comm type 0: the line as without DOOR32.SYS (line 2 is not read; boards
// write -1 or a socket number there). 1: the serial device on the handle. 2:
// the socket on the handle. Lines end at CR LF, CR or LF; blanks around a
// value are ignored. Any other comm type, a handle that is not a whole
// number from 0 up, or a missing line gives Unopened. The descriptor is not
// checked here.
CallerLine callerLineFromDoor32(std::string_view bytes);

// Reads the file at path and parses it; a file that cannot be read gives
// Unopened.
CallerLine readDoor32File(const std::string& path);

}  // namespace callroll
