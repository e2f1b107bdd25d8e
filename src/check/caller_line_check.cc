#include "check/caller_line_check.h"

#include "bulletin/door32_caller.h"
#include "bulletin/drop_file.h"
#include "check/drop_file_check.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr int kPortCount = 9;

std::string portName(int port, const PortLook& look) {
  const std::string name = "COM" + std::to_string(port);
  return look.target.empty() ? name : name + " -> " + quoted(look.target);
}

// One COM<n> that is there; true when a caller on it would have a line.
void judgePort(int port, const PortLook& look, bool callers, CheckReport& report) {
  const std::string name = portName(port, look);
  const std::string onPort = "a caller on port " + std::to_string(port);
  switch (look.link) {
    case PortLink::Absent:
      if (callers)
        report.item("no COM" + std::to_string(port) +
                    " here: the caller's line is standard input and output");
      return;
    case PortLink::Dangling:
      report.item(name + ": that device does not exist");
      report.warn(onPort + " gets nothing: the port cannot be opened and the run ends at once");
      return;
    case PortLink::NotATerminal:
      report.item(name + ": " + look.kind + ", not a terminal");
      report.warn(onPort +
                  " is shown nothing: the port cannot be set up as a line, so a run that shows "
                  "the list sends nothing, logs nothing and ends before it writes the plain "
                  "bulletin");
      return;
    case PortLink::NoAccess:
      report.item(name + ": a terminal this user may not both read and write");
      report.warn(onPort + " gets nothing: the door's user cannot open the port" +
                  (look.group.empty()
                       ? std::string("; give it read and write permission")
                       : "; the group " + quoted(look.group) + " may: add the board's user to it"));
      return;
    case PortLink::Present:
      report.item(name + ": a terminal" + (callers ? ", the caller's line" : ""));
      return;
  }
}

// The COM<n> links, and which is the caller's; true for a caller at the
// local screen.
bool checkPorts(const std::optional<CallerInfo>& caller, BoardDirectory& directory,
                CheckReport& report) {
  const int callerPort = caller ? portNumberOf(caller->portText) : 0;
  bool anyPort = false;
  for (int port = 1; port <= kPortCount; ++port) {
    const PortLook look = directory.port(port);
    anyPort = anyPort || look.link != PortLink::Absent;
    if (look.link != PortLink::Absent || (caller && port == callerPort)) {
      judgePort(port, look, caller && port == callerPort, report);
    }
  }
  if (!caller) {
    report.item(std::string(anyPort ? "which COM<n> is"
                                    : "no COM<n> here, so a caller on any "
                                      "port is on standard input and output; "
                                      "which port is") +
                " the caller's line the drop file tells, on its first line, for each call");
    return false;
  }
  if (callerPort == 0) {
    report.item("the drop file names no port (" + quoted(caller->portText) +
                "): the caller sits at the local screen");
    return true;
  }
  // On a COM<n> link or on standard input and output alike, the caller
  // gets the list's bytes unconverted, whatever the locale.
  return false;
}

void handedLine(std::string_view what, int handle, CheckReport& report) {
  report.item("the caller's line is " + std::string(what) + " on descriptor " +
              std::to_string(handle));
  report.note(
      "the board hands it to the door for the call; it cannot be looked at outside a call, and "
      "COM<n> links are not used");
}

// DOOR32.SYS read as a run reads it, with its caller told; nothing when it
// cannot be read. lineFromIt: the run takes the caller's line from it too.
std::optional<std::string> readDoor32(const std::string& path, bool lineFromIt,
                                      const std::optional<CallerInfo>& caller, FileReader& files,
                                      BoardDirectory& directory, CheckReport& report) {
  report.item("DOOR32.SYS at " + pathAndTarget(path, directory));
  const std::string withoutIt = lineFromIt
                                    ? "a run without one has no line to the caller and shows "
                                      "the caller nothing"
                                    : "a run without it and without a drop file shows the "
                                      "drop-file screen";
  std::string bytes;
  if (const int failure = files.readFile(path, kDoor32ReadLimit, &bytes); failure != kOk) {
    if (failure == kFileNotFound) {
      report.note("not there now: the board writes it for each call; " + withoutIt);
      hintOtherCase(path, directory, report);
    } else {
      report.warn("it cannot be read: " + failureInWords(failure) + "; " + withoutIt);
    }
    return std::nullopt;
  }
  try {
    const CallerInfo door32Caller = parseDoor32Caller(bytes);
    report.detail("caller " + quoted(trimTrailingBlanks(door32Caller.name)) + ", level " +
                  quoted(door32Caller.levelText) + ", node " + quoted(door32Caller.nodeText) +
                  (caller ? " (a run lists the drop file's caller)"
                          : ": a run without a drop file lists this caller"));
  } catch (const RunFailure&) {
    report.warn(
        "the emulation (line 10) holds a number too large to be held: a run without a drop "
        "file shows the drop-file screen");
  }
  return bytes;
}

bool checkDoor32(const std::string& path, const std::optional<CallerInfo>& caller,
                 FileReader& files, BoardDirectory& directory, CheckReport& report) {
  const std::optional<std::string> bytes = readDoor32(path, true, caller, files, directory, report);
  if (!bytes) return false;
  const Door32LineText reading = readDoor32Line(*bytes);
  switch (reading.line) {
    case Door32LineText::Line::Board:
      report.detail("comm type 0, a local caller: the line is as without DOOR32.SYS");
      if (reading.handle > 2) {
        report.warn("line 2 names descriptor " + std::to_string(reading.handle) +
                    " all the same: where the board writes comm type 0 for a telnet caller, "
                    "that caller is shown nothing; give the door --socket=" +
                    std::to_string(reading.handle) +
                    " (the board's socket handle); without it a run logs error 5 for this");
      }
      return checkPorts(caller, directory, report);
    case Door32LineText::Line::Device:
      report.detail("comm type 1, a serial line the board opened");
      handedLine("the board's serial device", reading.handle, report);
      return false;
    case Door32LineText::Line::Socket:
      report.detail("comm type 2, telnet");
      handedLine("the board's socket", reading.handle, report);
      return false;
    case Door32LineText::Line::None:
      report.warn(door32Problem(reading) +
                  ": a run has no line to the caller and shows the caller nothing");
      return false;
  }
  return false;
}

}  // namespace

std::string door32Problem(const Door32LineText& reading) {
  switch (reading.fault) {
    case Door32LineText::Fault::None:
      return "";
    case Door32LineText::Fault::Empty:
      return "the file is empty";
    case Door32LineText::Fault::CommType:
      return "the comm type " + quoted(reading.faultyText) + " (line 1) is none of 0, 1 or 2";
    case Door32LineText::Fault::NoHandle:
      return "there is no handle (line 2)";
    case Door32LineText::Fault::Handle:
      return "the handle " + quoted(reading.faultyText) +
             " (line 2) is not a whole number from 0 up";
  }
  return "";
}

bool checkCallersLine(const std::optional<CallerInfo>& caller, const NamedLine& named,
                      FileReader& files, BoardDirectory& directory, CheckReport& report) {
  report.section("The caller's line");
  if (named.socketDescriptor) {
    handedLine("the board's socket", *named.socketDescriptor, report);
    // Beside --socket, DOOR32.SYS tells only who the caller is.
    if (named.door32Path)
      (void)readDoor32(*named.door32Path, false, caller, files, directory, report);
    return false;
  }
  if (named.connectPort) {
    report.item("the caller's line is the connection the door makes to port " +
                std::to_string(*named.connectPort) + " for each call");
    report.note(
        "the board opens that port only during a call; a run that finds nothing listening "
        "logs it (error 57) and still lists the caller");
    return false;
  }
  if (named.door32Path) return checkDoor32(*named.door32Path, caller, files, directory, report);
  return checkPorts(caller, directory, report);
}

}  // namespace callroll
