#pragma once

// The caller's fields from DOOR32.SYS (its layout: core/door32_sys.h), for
// boards that write no DOOR.SYS. It says nothing of where the caller is
// calling from, nor of uploads and downloads: those fields are blank.
// Missing lines read as empty text.

#include <string_view>

#include "bulletin/caller_info.h"

namespace callroll {

// The caller as the DOOR.SYS reader would give them: portText "COM0:" for
// comm type 0 (read as the line is named from it, so that a caller is local
// exactly when the line is the board's own) and "COM1:" for any other, both
// speeds from the speed line, the name from the real name's line or, when
// that holds nothing but blanks, the alias's (taken from UTF-8 and fitted as
// a DOOR.SYS name is), the handle from the alias's line as the DOOR.SYS
// reader takes its line 36, the level from the security level's line, graphics
// "NG" when the emulation's line reads as 0 by the lenient number reading and
// "GR" otherwise, and the node. A number too large to be held in the
// emulation's line throws its RunFailure.
CallerInfo parseDoor32Caller(std::string_view fileBytes);

}  // namespace callroll
