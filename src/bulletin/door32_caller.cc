#include "bulletin/door32_caller.h"

#include <string>

#include "bulletin/drop_file.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr std::size_t kLinesUsed = 11;

}  // namespace

CallerInfo parseDoor32Caller(std::string_view fileBytes) {
  const auto lines = firstLines<kLinesUsed>(withoutByteOrderMark(fileBytes));
  auto line = [&lines](std::size_t number) -> const std::string& { return lines[number - 1]; };
  CallerInfo caller;
  // The comm type is read as the line is named from it (platform/linux/door32_file.h),
  // so that a caller is local exactly when the line is the board's own.
  const bool local = wholeNumber(trimTrailingBlanks(trimLeadingBlanks(line(1)))) == 0;
  caller.portText = local ? "COM0:" : "COM1:";
  caller.speedText = line(3);
  caller.lockedSpeedText = line(3);
  const std::string& name = trimLeadingBlanks(line(6)).empty() ? line(7) : line(6);
  caller.name = fit(cp437FromUtf8(name), 24);
  caller.handle = fittedHandle(line(7));
  caller.place = fit("", 19);
  caller.levelText = line(8);
  caller.graphicsText = readNumber(line(10)) == 0 ? "NG" : "GR";
  caller.displayMode = caller.graphicsText;
  caller.nodeText = line(11);
  return caller;
}

}  // namespace callroll
