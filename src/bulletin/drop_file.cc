#include "bulletin/drop_file.h"

#include <string>

#include "core/cp437_utf8.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr std::size_t kLineTableSize = 60;

}  // namespace

CallerInfo parseDropFile(std::string_view fileBytes) {
  const auto lines = firstLines<kLineTableSize>(withoutByteOrderMark(fileBytes));
  auto line = [&lines](std::size_t number) -> const std::string& { return lines[number - 1]; };
  CallerInfo caller;
  caller.portText = line(1);
  caller.speedText = line(2);
  caller.nodeText = line(4);
  caller.lockedSpeedText = line(5);
  // Fitted after conversion: a UTF-8 name counts its characters, not its bytes.
  caller.name = fit(cp437FromUtf8(line(10)), 24);
  caller.place = fit(cp437FromUtf8(line(11)), 19);
  caller.handle = fittedHandle(line(36));
  caller.levelText = line(15);
  caller.graphicsText = line(20);
  caller.displayMode = line(20) == "7E" ? std::string("GR") : line(20);
  caller.uploadsText = line(28);
  caller.downloadsText = line(29);
  return caller;
}

std::string fittedHandle(std::string_view text) {
  if (trimLeadingBlanks(text).empty()) return "";
  return fit(cp437FromUtf8(text), 24);
}

int portNumberOf(std::string_view portText) {
  if (portText.size() < 4) return 0;
  const char digit = portText[3];
  return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

bool levelListed(const LevelList& list, float level) {
  if (level == 0) return false;
  for (float place : list) {
    if (place == level) return true;
  }
  return false;
}

}  // namespace callroll
