#include "config/config_reader.h"

#include <cmath>

#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"
#include "config/built_in_words.h"

namespace callroll {
namespace {

constexpr int kMaxCallerCount = 9999;

bool yFlag(std::string_view line) { return upperCase(line) == "Y"; }

std::string titleColourSequence(float count) {
  const auto word = builtInWord(WordGroup::TitleColours, count);
  if (!word) return "";
  static constexpr std::array<std::string_view, 13> kSequences = {
      "1;37", "1;33", "1;30", "1;32", "1;36", "1;34", "1;35",
      "1;31", "0;33", "0;32", "0;36", "0;34", "0;31"};
  const std::string letter = upperCase(*word);
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'M') return "";
  return "\x1b[" + std::string(kSequences[letter[0] - 'A']) + ";40m";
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

RunConfig readConfig(std::string_view fileBytes, ConfigLines& lines) {
  TextLines file(fileBytes);
  for (std::string& line : lines) {
    const std::string_view raw = file.next();
    line = std::string(trimTrailingBlanks(std::string_view(raw).substr(0, raw.find(';'))));
  }
  RunConfig config;
  config.boardName = lines[0].empty() || lines[0] == "0" ? std::string(kPlaceholderBoardName)
                                                         : lines[0];
  config.dropFilePath = lines[1];
  config.plainBulletinPath = lines[2];
  config.colourBulletinPath = lines[3];
  config.callerCount = callerCount(readNumber(lines[5]));
  config.column1Choice = readNumber(lines[6]);
  config.column2Choice = readNumber(lines[7]);
  config.alarm = readNumber(lines[8]);
  config.useHeadCodeY = yFlag(lines[9]);
  config.blankLines = blankLines(readNumber(lines[10]));
  config.titleColourSequence = titleColourSequence(readNumber(lines[11]));
  config.showToCaller = yFlag(lines[12]);
  config.useLockedSpeed = yFlag(lines[13]);
  setHeadCodes(readNumber(lines[14]), config);
  config.useFossil = lines[16] == "Y";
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
