#include "platform/linux/door32_file.h"

#include <cstddef>

#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"
#include "platform/linux/linux_file_system.h"

namespace callroll {
namespace {

// The most of the file that is read: its first two lines are all that is
// used, and a device or a huge file in its place must not hold the run.
constexpr std::size_t kDoor32ReadLimit = 64 * 1024;

// Decimal digits alone, blanks around them ignored; -1 for anything else.
int numberOnLine(std::string_view text) {
  return wholeNumber(trimTrailingBlanks(trimLeadingBlanks(text)));
}

Door32Line unusable(int failure) { return {CallerLine{CallerLine::Kind::Unopened}, failure}; }

}  // namespace

Door32Line callerLineFromDoor32(std::string_view bytes) {
  TextLines lines(bytes);
  if (lines.atEnd()) return unusable(kInputPastEndOfFile);
  const int commType = numberOnLine(lines.next());
  if (commType == 0) return {CallerLine{}, kOk};
  if (commType != 1 && commType != 2) return unusable(kIllegalFunctionCall);
  if (lines.atEnd()) return unusable(kInputPastEndOfFile);
  const int handle = numberOnLine(lines.next());
  if (handle < 0) return unusable(kBadFileName);
  return {CallerLine{commType == 2 ? CallerLine::Kind::Socket : CallerLine::Kind::Device, handle},
          kOk};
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
