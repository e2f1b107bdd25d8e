#pragma once

// The error log "CALLROLL.Err" in the current directory: one line for each
// failure logged, never shortened or rewritten. A line reads
//   "Error " number-text "at line #" step-text "  ->" hint
// where a number's text has a blank before its digits, so 70 at step 500
// gives "Error  70at line # 500  ->(Possibly in use on other Node ?)". The
// hint depends on the step alone: step 500 has the in-use hint, step 700 the
// modem hint, every other step none.

#include <string>
#include <string_view>

#include "core/run_failure.h"
#include "platform/platform.h"

namespace callroll {

inline constexpr std::string_view kErrorLogPath = "CALLROLL.Err";

// The log line without its line end.
std::string logLine(const RunFailure& failure);

// Appends the line to the log and shows it on the local screen. A failure of
// the log itself is thrown with step 900, and nothing is shown.
void logFailure(const RunFailure& failure, Platform& platform);

}  // namespace callroll
