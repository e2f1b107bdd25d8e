#include "bulletin/door32_caller.h"

#include <string>

#include "bulletin/drop_file.h"
#include "core/cp437_utf8.h"
#include "core/door32_sys.h"
#include "core/lenient_number.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr std::size_t kLinesUsed = door32_line::kNode;  // the last line read

}  // namespace

CallerInfo parseDoor32Caller(std::string_view fileBytes) {
  const auto lines = firstLines<kLinesUsed>(withoutByteOrderMark(fileBytes));
  auto line = [&lines](std::size_t number) -> const std::string& { return lines[number - 1]; };
  CallerInfo caller;
  const bool local = door32CommType(line(door32_line::kCommType)) == 0;
  caller.portText = local ? "COM0:" : "COM1:";
  caller.speedText = line(door32_line::kSpeed);
  caller.lockedSpeedText = line(door32_line::kSpeed);
  const std::string& realName = line(door32_line::kRealName);
  const std::string& name =
      trimLeadingBlanks(realName).empty() ? line(door32_line::kAlias) : realName;
  caller.name = fit(cp437FromUtf8(name), 24);
  caller.handle = fittedHandle(line(door32_line::kAlias));
  caller.place = fit("", 19);
  caller.levelText = line(door32_line::kSecurityLevel);
  caller.graphicsText = readNumber(line(door32_line::kEmulation)) == 0 ? "NG" : "GR";
  caller.displayMode = caller.graphicsText;
  caller.nodeText = line(door32_line::kNode);
  return caller;
}

}  // namespace callroll
