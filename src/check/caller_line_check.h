#pragma once

// The sysop's check of the caller's line: the COM<n> links of the board
// directory, judged without opening them, or the socket or device the board
// hands the door (--socket, --door32) or that the door connects to (--connect), which is
// there only during a call.

#include <optional>
#include <string>
#include <string_view>

#include "bulletin/caller_info.h"
#include "check/check_report.h"
#include "core/door32_sys.h"
#include "platform/board_directory.h"
#include "platform/file_reader.h"

namespace callroll {

// What is wrong with a DOOR32.SYS that names no line a run can use, in the
// sysop's words; empty when the line is usable.
std::string door32Problem(const Door32LineText& reading);

// How the run would be told the caller's line.
struct NamedLine {
  std::optional<int> socketDescriptor;
  std::optional<int> connectPort;  // --connect
  std::optional<std::string> door32Path;
};

// Reports on the line; caller is the drop file's, when there is one. True
// when the caller would sit at the local screen (the drop file names no
// port), so that the screen's character set is the caller's too. A caller
// on a port, on a COM<n> link or on standard input and output alike, gets
// the bytes unconverted: the local screen falls silent then.
bool checkCallersLine(const std::optional<CallerInfo>& caller, const NamedLine& named,
                      FileReader& files, BoardDirectory& directory, CheckReport& report);

}  // namespace callroll
