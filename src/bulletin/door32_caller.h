#pragma once

// The caller's fields from DOOR32.SYS, for boards that write no DOOR.SYS.
// Its lines (numbered from 1): 1 the comm type (0 local), 3 the speed, 6 the
// real name, 7 the alias, 8 the security level, 10 the emulation (0 plain
// text, anything else ANSI or better), 11 the node. It says nothing of where
// the caller is calling from, nor of uploads and downloads: those fields are
// blank. Missing lines read as empty text.

#include <string_view>

#include "bulletin/caller_info.h"

namespace callroll {

// The caller as the DOOR.SYS reader would give them: portText "COM0:" for
// comm type 0 (digits alone, blanks around them ignored) and "COM1:" for any
// other, both speeds from line 3, the name from line 6 or, when that holds
// nothing but blanks, line 7 (taken from UTF-8 and fitted as a DOOR.SYS name
// is), the handle from line 7 as the DOOR.SYS reader takes its line 36, graphics "NG" when line 10
// reads as 0 by the lenient number reading and "GR" otherwise. A number too large to be held in
// line 10 throws its RunFailure.
CallerInfo parseDoor32Caller(std::string_view fileBytes);

}  // namespace callroll
