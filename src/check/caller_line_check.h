#pragma once

// The sysop's check of the caller's line: the COM<n> links of the board
// directory, judged without opening them, or the socket or device the board
// hands the door (--socket, --door32), which is there only during a call.

#include <optional>
#include <string>
#include <string_view>

#include "bulletin/caller_info.h"
#include "check/check_report.h"
#include "platform/board_directory.h"
#include "platform/file_reader.h"

namespace callroll {

// What a run makes of a DOOR32.SYS: its first line the comm type (0 local,
// 1 serial, 2 telnet), its second the handle; lines end at CR LF, CR or LF
// and blanks around a value are ignored.
struct Door32Reading {
  enum class Line {
    Board,   // comm type 0: the line as without DOOR32.SYS
    Device,  // a serial device the board opened, on the handle
    Socket,  // the caller's socket, on the handle
    None,    // no line a run can use; why says what is wrong
  };
  Line line = Line::None;
  int handle = -1;
  std::string why;
};
Door32Reading readDoor32(std::string_view bytes);

// How the run would be told the caller's line.
struct NamedLine {
  std::optional<int> socketDescriptor;
  std::optional<std::string> door32Path;
};

// Reports on the line; caller is the drop file's, when there is one. True
// when the caller would sit at the local screen (the line is standard input
// and output), so that the screen's character set is the caller's too.
bool checkCallersLine(const std::optional<CallerInfo>& caller, const NamedLine& named,
                      FileReader& files, BoardDirectory& directory, CheckReport& report);

}  // namespace callroll
