#pragma once

// One line in the system log, for what a board would otherwise lose: a
// door that cannot even enter its node's directory has no error log to
// write, and many boards keep only a door's exit status.
//
// System calls: socket(AF_UNIX, SOCK_DGRAM), connect and send to the
// system log's socket, close. The line goes as the system log takes it
// from syslog(3), "<priority>callroll[pid]: text", priority user.err.
//
// Left out: syslog(3) itself, whose openlog keeps a descriptor open for
// the rest of the process and whose timestamp follows the locale; a log
// daemon that is not running loses the line, as syslog(3) would.

#include <string>
#include <string_view>

namespace callroll {

inline constexpr std::string_view kSystemLogSocket = "/dev/log";

// Sends text (one line, no line end) to the system log at socketPath; false
// when it could not be sent.
bool writeSystemLog(std::string_view text,
                    const std::string& socketPath = std::string(kSystemLogSocket));

}  // namespace callroll
