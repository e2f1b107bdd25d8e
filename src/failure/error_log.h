#pragma once

// The error log "CALLROLL.Err" in the current directory: one line for each
// failure logged, never shortened or rewritten. A line reads
//   "Error " number-text "at line #" step-text "  ->" hint
// where a number's text has a blank before its digits, so 70 at step 500
// gives "Error  70at line # 500  ->(Possibly in use on other Node ?)". The
// hint depends on the step alone: step 500 has the in-use hint, step 700 the
// modem hint, every other step none; a failure that knows its cause has
// that in brackets instead, as in "Error  75at line # 400  ->(Not following
// link CALLERS.ANS of user 1000)". A note on a caller's line that the
// command line named and the run cannot use, or on a list lock file that
// cannot be used, carries a hint of its own instead, and one on a COM<n>
// that could not be opened names the device and why, "(Could not open COM1
// -> /dev/ttyUSB0: it does not exist (unplugged, or a bridge's line
// closed))"; none ends the run.

#include <string>
#include <string_view>

#include "core/run_failure.h"
#include "platform/platform.h"

namespace callroll {

inline constexpr std::string_view kErrorLogPath = "CALLROLL.Err";

// The hint of a note on DOOR32.SYS: a sysop on a socket board never sees the
// door's local screen, so the log is where a line that was never opened shows.
inline constexpr std::string_view kDoor32Hint = "(Could not use DOOR32.SYS)";
// A DOOR32.SYS of comm type 0 (local) whose line 2 is a connected socket: a
// board that writes this for a telnet caller shows the caller nothing
// unless the door is given that socket.
inline constexpr std::string_view kDoor32LocalSocketHint =
    "(Local DOOR32.SYS has a socket: use --socket)";
// --connect found no board listening.
inline constexpr std::string_view kConnectHint = "(Could not connect to the board)";

// The hint of a note on a list lock file that the run cannot use (another
// user's, a link, a directory): nodes then take turns by a lock of the
// run's own, and the sysop should mend the file (callroll --check names it).
inline constexpr std::string_view kLockFileHint = "(Could not use the list's lock file)";

// A note on a COM<n> device that could not be opened as the caller's line:
// the run goes on and lists the caller, who is sent nothing.
void notePortNotOpened(Platform& platform) noexcept;

// The log line without its line end.
std::string logLine(const RunFailure& failure);

// The log line with hint in place of the step's own.
std::string logLine(const RunFailure& failure, std::string_view hint);

// Appends the line to the log and shows it on the local screen. A failure of
// the log itself is thrown with step 900, and nothing is shown.
void logFailure(const RunFailure& failure, Platform& platform);

// Appends the line with hint to the log and shows it on the local screen,
// as logFailure does, for a run that goes on. A log that cannot be written
// loses the note, and nothing is shown.
void logNote(const RunFailure& failure, std::string_view hint, Platform& platform) noexcept;

}  // namespace callroll
