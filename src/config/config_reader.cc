#include "config/config_reader.h"

#include <cmath>

#include "config/built_in_words.h"
#include "config/config_lines.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr int kMaxCallerCount = 9999;

bool yFlag(std::string_view line) { return upperCase(line) == "Y"; }

std::string titleColourSequence(float count) {
  const auto word = builtInWord(WordGroup::TitleColours, count);
  if (!word) return "";
  const std::string letter = upperCase(*word);
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'M') return "";
  return "\x1b[" + std::string(kTitleColours[letter[0] - 'A'].parameters) + ";40m";
}

void setHeadCodes(float count, RunConfig& config) {
  const auto word = builtInWord(WordGroup::BoardTypes, count);
  const std::string type = word ? upperCase(*word) : "";
  if (type == "A") {
    config.headCodeY = "\x05\x10";
    config.headCodeN = "\x02";
  } else if (type == "B") {
    config.headCodeY = "{PB";
    config.headCodeN = "{NS";
  } else if (type == "C") {
    config.headCodeY = "\x05\x01";
    config.headCodeN = "\x0c";
  } else if (type == "D") {
    config.headCodeY = " ";
    config.headCodeN = "\x02";
  }
}

int callerCount(float value) {
  if (value < 1 || value > kMaxCallerCount || value != std::floor(value)) {
    throw RunFailure(kIllegalFunctionCall);
  }
  return static_cast<int>(value);
}

int blankLines(float value) {
  // A count of line ends; the whole part, and never more than a 16-bit count.
  return std::max<int>(1, roundToInt16(std::floor(value)));
}

}  // namespace

ConfigLines readConfigLines(std::string_view fileBytes) {
  ConfigLines lines;
  TextLines file(withoutByteOrderMark(fileBytes));
  for (std::string& line : lines) {
    const std::string_view raw = file.next();
    line = std::string(trimTrailingBlanks(std::string_view(raw).substr(0, raw.find(';'))));
  }
  return lines;
}

void interpretConfigLine(int number, const std::string& line, RunConfig& config) {
  const LineKind kind = kConfigLines[static_cast<std::size_t>(number - 1)].kind;
  const float value = kind == LineKind::Number ? readNumber(line) : 0;
  switch (number) {
    case 1:
      config.boardName =
          line.empty() || line == "0" ? std::string(kPlaceholderBoardName) : cp437FromUtf8(line);
      break;
    case 2:
      config.dropFilePath = line;
      break;
    case 3:
      config.plainBulletinPath = line;
      break;
    case 4:
      config.colourBulletinPath = line;
      break;
    case 6:
      config.callerCount = callerCount(value);
      break;
    case 7:
      config.column1Choice = value;
      break;
    case 8:
      config.column2Choice = value;
      break;
    case 9:
      config.alarm = value;
      break;
    case 10:
      config.useHeadCodeY = yFlag(line);
      break;
    case 11:
      config.blankLines = blankLines(value);
      break;
    case 12:
      config.titleColourSequence = titleColourSequence(value);
      break;
    case 13:
      config.showToCaller = yFlag(line);
      break;
    case 14:
      config.useLockedSpeed = yFlag(line);
      break;
    case 15:
      setHeadCodes(value, config);
      break;
    case 17:
      config.useFossil = line == "Y";
      break;
    default:
      break;  // 5 and 16, the level lists
  }
}

RunConfig readConfig(std::string_view fileBytes, ConfigLines& lines) {
  lines = readConfigLines(fileBytes);
  RunConfig config;
  for (int number = 1; number <= kConfigLineCount; ++number) {
    interpretConfigLine(number, lines[static_cast<std::size_t>(number - 1)], config);
  }
  return config;
}

void readLevelList(std::string_view line, LevelList& list) {
  std::string text = std::string(trimLeadingBlanks(line)) + " 0 ";
  std::string_view rest = text;
  for (float& place : list) {
    const std::size_t blank = rest.find(' ');
    place = readNumber(rest.substr(0, blank));
    if (place == 0) return;
    rest = trimLeadingBlanks(rest.substr(blank));
  }
}

}  // namespace callroll
