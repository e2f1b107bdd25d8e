#pragma once

// DOOR32.SYS, as socket-passing boards write it beside or instead of
// DOOR.SYS: its layout, described here once for every reader of it. Lines
// end at CR LF, CR or LF and are numbered from 1 (the Door32Line constants
// below). Lines 1 and 2 name the caller's line: the comm type (0 local, 1
// serial, 2 telnet) and the handle of the caller's connection; blanks
// around either are ignored. The caller's fields follow, for boards that
// write no DOOR.SYS (bulletin/door32_caller.h reads them).
//
// The line is named here for the run (platform/linux/door32_file.h, which
// reads the file and checks the handle) and for the sysop's check alike;
// each says in its own words what is wrong.

#include <cstddef>
#include <string>
#include <string_view>

namespace callroll {

// The most of the file that is read: its first lines are all that is used,
// and a device or a huge file in its place must not hold the run.
inline constexpr std::size_t kDoor32ReadLimit = 64 * 1024;

// The numbers of the lines that are read.
namespace door32_line {
inline constexpr std::size_t kCommType = 1;
inline constexpr std::size_t kHandle = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kRealName = 6;
inline constexpr std::size_t kAlias = 7;
inline constexpr std::size_t kSecurityLevel = 8;
inline constexpr std::size_t kEmulation = 10;  // 0 plain text, anything else ANSI or better
inline constexpr std::size_t kNode = 11;
}  // namespace door32_line

// The comm type the first line gives: decimal digits alone, blanks around
// them ignored; -1 for anything else. 0 is the board's own line, a local
// caller.
int door32CommType(std::string_view commTypeLine);

struct Door32LineText {
  enum class Line {
    Board,   // comm type 0: the line as without DOOR32.SYS (the handle is not used)
    Device,  // a serial device the board opened, on the handle
    Socket,  // the caller's socket, on the handle
    None,    // no line a run can use; fault says why
  };
  enum class Fault {
    None,
    Empty,     // not even a comm type
    CommType,  // a comm type other than 0, 1 and 2
    NoHandle,  // the file ends before the handle
    Handle,    // a handle that is not a whole number from 0 up (a board's -1)
  };
  Line line = Line::None;
  // For Board, what line 2 holds when it is a whole number (some boards put
  // the caller's socket there even for comm type 0), else -1.
  int handle = -1;
  Fault fault = Fault::None;
  std::string faultyText;  // the comm type's or the handle's line, as it stands
};

Door32LineText readDoor32Line(std::string_view bytes);

// The failure number for the error log (core/run_failure.h) of a reading
// that names no line: 62 for a file that ends before the comm type or, for
// types 1 and 2, before the handle; 5 for a comm type other than 0, 1 and 2;
// 64 for a handle that is not a whole number from 0 up. kOk for a reading
// that names one.
int door32LineFailure(const Door32LineText& reading);

}  // namespace callroll
