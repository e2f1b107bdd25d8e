/*
 * Turns the bytes of a DOOR32.SYS into a caller line, or into an Unopened line with a failure
 * number. Reading and parsing are separate steps, so usableDoor32Line can keep the bytes for a
 * second look at the handle. Of the two functions that take a path, only that one checks
 * descriptors.
 */
#include "platform/linux/door32_file.h"

#include <unistd.h>

#include "core/door32_sys.h"
#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"

namespace callroll {
namespace {

Door32Line unusable(int failure) { return {CallerLine{CallerLine::Kind::Unopened}, failure}; }

int readDoor32Bytes(const std::string& path, std::string& bytes) {
  LinuxFileSystem files;
  return files.readFile(path, kDoor32ReadLimit, &bytes);
}

}  // namespace

Door32Line callerLineFromDoor32(std::string_view bytes) {
  const Door32LineText reading = readDoor32Line(bytes);
  switch (reading.line) {
    case Door32LineText::Line::Board:
      return {CallerLine{}, kOk};
    case Door32LineText::Line::Device:
      return {CallerLine{CallerLine::Kind::Device, reading.handle}, kOk};
    case Door32LineText::Line::Socket:
      return {CallerLine{CallerLine::Kind::Socket, reading.handle}, kOk};
    case Door32LineText::Line::None:
      break;
  }
  return unusable(door32LineFailure(reading));
}

Door32Line readDoor32File(const std::string& path) {
  std::string bytes;
  if (const int failure = readDoor32Bytes(path, bytes); failure != kOk) return unusable(failure);
  return callerLineFromDoor32(bytes);
}

Door32Line usableDoor32Line(const std::string& path) {
  std::string bytes;
  if (const int failure = readDoor32Bytes(path, bytes); failure != kOk) return unusable(failure);
  Door32Line named = callerLineFromDoor32(bytes);
  if (named.line.kind == CallerLine::Kind::Board) {
    // callerLineFromDoor32 drops the handle for a Board line, so the bytes are parsed again to get
    // it.
    const int handle = readDoor32Line(bytes).handle;
    const CallerLine socket{CallerLine::Kind::Socket, handle};
    // Handles 0 to 2 are passed over, and a failed check leaves localSocket at -1 without failing
    // the line.
    if (handle > STDERR_FILENO && checkedCallerLine(socket) == socket) named.localSocket = handle;
    return named;
  }
  // A line that comes back altered did not pass.
  const CallerLine checked = checkedCallerLine(named.line);
  if (checked != named.line) return unusable(kDeviceIoError);
  return named;
}

}  // namespace callroll
