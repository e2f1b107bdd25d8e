#include "platform/linux/door32_file.h"

#include "core/door32_sys.h"
#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"

namespace callroll {
namespace {

Door32Line unusable(int failure) { return {CallerLine{CallerLine::Kind::Unopened}, failure}; }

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
  LinuxFileSystem files;
  std::string bytes;
  if (const int failure = files.readFile(path, kDoor32ReadLimit, &bytes); failure != kOk) {
    return unusable(failure);
  }
  return callerLineFromDoor32(bytes);
}

Door32Line usableDoor32Line(const std::string& path) {
  Door32Line named = readDoor32File(path);
  const CallerLine checked = checkedCallerLine(named.line);
  if (checked != named.line) return unusable(kDeviceIoError);
  return named;
}

}  // namespace callroll
