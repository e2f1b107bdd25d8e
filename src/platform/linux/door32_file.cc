#include "platform/linux/door32_file.h"

#include <cstddef>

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

}  // namespace

CallerLine callerLineFromDoor32(std::string_view bytes) {
  constexpr CallerLine kUnopened{CallerLine::Kind::Unopened};
  TextLines lines(bytes);
  if (lines.atEnd()) return kUnopened;
  const int commType = numberOnLine(lines.next());
  if (commType == 0) return CallerLine{};
  if ((commType != 1 && commType != 2) || lines.atEnd()) return kUnopened;
  const int handle = numberOnLine(lines.next());
  if (handle < 0) return kUnopened;
  return CallerLine{commType == 2 ? CallerLine::Kind::Socket : CallerLine::Kind::Device, handle};
}

CallerLine readDoor32File(const std::string& path) {
  LinuxFileSystem files;
  std::string bytes;
  if (files.readFile(path, kDoor32ReadLimit, &bytes) != 0) {
    return CallerLine{CallerLine::Kind::Unopened};
  }
  return callerLineFromDoor32(bytes);
}

}  // namespace callroll
