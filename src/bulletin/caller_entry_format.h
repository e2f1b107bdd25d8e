#pragma once

// The new caller's line of the list: every field at its final width.

#include <string>
#include <string_view>

#include "bulletin/caller_entry.h"
#include "bulletin/caller_info.h"
#include "config/run_config.h"
#include "core/local_time.h"

namespace callroll {

// Caller text is not trusted: every byte below 32 and the bytes 127, 200 and
// 255 become blanks. They would reach every later caller's screen, cut the
// kept list short on the next run (200 ends the list, 26 the file) or act as
// the telnet command byte on a bridged line.
std::string listSafe(std::string_view text);

// Throws RunFailure(6) when the speed text reads as a number too large to be held.
CallerEntry formatCallerEntry(const RunConfig& config, const CallerInfo& caller,
                              const LocalTime& now);

// The parts, for their own tests.
std::string dateText(const LocalTime& now);
std::string timeText(const LocalTime& now);

}  // namespace callroll
