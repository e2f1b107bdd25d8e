#include "check/config_check.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "bulletin/caller_entry_format.h"
#include "config/built_in_words.h"
#include "config/config_reader.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

constexpr std::array<std::string_view, kConfigLineCount> kPurposes = {
    "board name, in the bulletin title",
    "drop file the board writes for each call",
    "plain bulletin",
    "colour bulletin, which also keeps the list",
    "levels left out of the list",
    "callers in the list",
    "fifth column",
    "sixth column",
    "alarm at the local speaker",
    "head code Y (Y) or head code N (N)",
    "line ends between the head code and the title",
    "title colour",
    "show the list to the caller (Y/N)",
    "open the port at the locked speed (Y/N)",
    "board type, which gives the head codes",
    "levels listed but shown nothing",
    "drive the port through a FOSSIL driver (Y/N)",
};

enum class Kind { Text, Number, YesNo, YesNoCapitalOnly, LevelList };

constexpr std::array<Kind, kConfigLineCount> kKinds = {
    Kind::Text,   Kind::Text,   Kind::Text,   Kind::Text,      Kind::LevelList,        Kind::Number,
    Kind::Number, Kind::Number, Kind::Number, Kind::YesNo,     Kind::Number,           Kind::Number,
    Kind::YesNo,  Kind::YesNo,  Kind::Number, Kind::LevelList, Kind::YesNoCapitalOnly,
};

// The title colours by the sequence the reader resolved, for the sysop's eyes.
struct ColourName {
  std::string_view sequence;
  std::string_view name;
};
constexpr std::array<ColourName, 13> kColourNames = {{
    {"\x1b[1;37;40m", "bright white"},
    {"\x1b[1;33;40m", "yellow"},
    {"\x1b[1;30;40m", "dark grey"},
    {"\x1b[1;32;40m", "light green"},
    {"\x1b[1;36;40m", "light cyan"},
    {"\x1b[1;34;40m", "light blue"},
    {"\x1b[1;35;40m", "light magenta"},
    {"\x1b[1;31;40m", "light red"},
    {"\x1b[0;33;40m", "brown"},
    {"\x1b[0;32;40m", "green"},
    {"\x1b[0;36;40m", "cyan"},
    {"\x1b[0;34;40m", "blue"},
    {"\x1b[0;31;40m", "red"},
}};

// A number as a sysop wrote it: whole numbers without a point.
std::string shown(float value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

bool whole(float value) { return value == std::floor(value); }

std::string levelsText(const LevelList& list) {
  std::string text;
  for (const float place : list) {
    if (place == 0) break;
    if (!text.empty()) text += ' ';
    text += shown(place);
  }
  return text.empty() ? "no level" : text;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::string columnText(const RunConfig& config, bool fifth) {
  const CallerEntry entry = formatCallerEntry(config, CallerInfo{}, LocalTime{});
  return "the column headed " + quoted(fifth ? entry.column1Header : entry.column2Header);
}

std::string titleColourText(const RunConfig& config) {
  for (const ColourName& colour : kColourNames) {
    if (colour.sequence == config.titleColourSequence) return std::string(colour.name);
  }
  return "none: the title keeps the colour before it";
}

std::string boardTypeText(const std::string& line, const RunConfig& config) {
  const auto word = builtInWord(WordGroup::BoardTypes, readNumber(line));
  if (!word || config.headCodeY.empty()) return "no board type: no head code";
  return "board type " + upperCase(*word) + ", head codes " + quoted(config.headCodeY) +
         " (Y) and " + quoted(config.headCodeN) + " (N)";
}

std::string valueText(int number, const std::string& line, const RunConfig& config) {
  switch (number) {
    case 1:
      return quoted(config.boardName);
    case 2:
      return quoted(config.dropFilePath);
    case 3:
      return quoted(config.plainBulletinPath);
    case 4:
      return quoted(config.colourBulletinPath);
    case 5:
      return levelsText(config.excludedLevels);
    case 6:
      return std::to_string(config.callerCount);
    case 7:
      return columnText(config, true);
    case 8:
      return columnText(config, false);
    case 9:
      return config.alarm > 0 ? "sounds (" + shown(config.alarm) + ")" : "silent";
    case 10:
      return "head code " + quoted(config.headCode());
    case 11:
      return std::to_string(config.blankLines);
    case 12:
      return titleColourText(config);
    case 13:
      return yesNo(config.showToCaller);
    case 14:
      return yesNo(config.useLockedSpeed);
    case 15:
      return boardTypeText(line, config);
    case 16:
      return levelsText(config.hiddenLevels);
    default:
      return yesNo(config.useFossil);
  }
}

bool tooLargeToBeHeld(const std::string& line) {
  try {
    readNumber(line);
    return false;
  } catch (const RunFailure&) {
    return true;
  }
}

std::string failureText(int number, const std::string& line, int failure) {
  if (failure == kOverflow && tooLargeToBeHeld(line)) return "a number too large to be held";
  switch (number) {
    case 6:
      return "the caller count must be a whole number from 1 to 9999";
    case 12:
      return "a count past the 30 built-in words (1 to 13 are the colours)";
    case 15:
      return "a count past the 30 built-in words (1 to 4 are the board types)";
    default:
      return quoted(line) + " cannot be read: " + std::string(failureMessage(failure));
  }
}

// What a number line's reading dropped, and values that mean nothing there.
void warnNumber(int number, const std::string& line, CheckReport& report) {
  NumberReading reading;
  try {
    reading = readNumberPrefix(line);
  } catch (const RunFailure&) {
    return;  // reported as the line's failure
  }
  const std::string_view unread = trimTrailingBlanks(std::string_view(line).substr(reading.used));
  if (!unread.empty()) {
    report.warn(reading.used == 0 ? quoted(line) + " is not a number: read as 0"
                                  : quoted(unread) + " after the number is dropped: read as " +
                                        shown(reading.value));
  }
  const float value = reading.value;
  switch (number) {
    case 7:
    case 8:
      if (!(whole(value) && value >= 1 && value <= 4)) {
        report.warn("not one of 1 to 4: the " +
                    std::string(number == 7 ? "connect speed" : "node") + " is shown");
      }
      break;
    case 11:
      if (value < 1) report.warn("below 1: raised to 1");
      if (value > 1 && !whole(value)) report.warn("a fraction: only the whole part counts");
      break;
    case 12:
      if (!whole(value)) report.warn("a fraction: only the whole part counts");
      if (value > 14 && value <= 30)
        report.warn("beyond 14: a count into the other built-in words");
      if (value < 0) report.warn("below 0: no title colour");
      break;
    case 15:
      if (!whole(value)) report.warn("a fraction: only the whole part counts");
      if (value > 5 && value <= 16) report.warn("beyond 5: no board type, no head code");
      if (value < 0) report.warn("below 0: no board type, no head code");
      break;
    default:
      break;
  }
}

void warnYesNo(const std::string& line, bool capitalOnly, CheckReport& report) {
  if (line == "Y" || line == "N" || (!capitalOnly && (line == "y" || line == "n"))) return;
  if (capitalOnly && line == "y") {
    report.warn("a lower-case y reads as N on this line: only a capital Y means yes");
  } else {
    report.warn((line.empty() ? std::string("empty") : quoted(line)) +
                ": only Y or N belongs here; read as " + (upperCase(line) == "Y" ? "Y" : "N"));
  }
}

// The words of a level list as the reader takes them: a word that is no
// level ends the list, only ten places are filled.
void warnLevelList(const std::string& line, CheckReport& report) {
  std::string_view rest = trimLeadingBlanks(line);
  for (int place = 1; !rest.empty(); ++place) {
    const std::size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view()
                                           : trimLeadingBlanks(rest.substr(blank));
    if (place > 10) {
      report.warn("more than ten levels: " + quoted(word) + " and what follows are ignored");
      return;
    }
    NumberReading reading;
    try {
      reading = readNumberPrefix(word);
    } catch (const RunFailure&) {
      report.warn(quoted(word) + " is too large to be held: the list ends before it");
      return;
    }
    if (reading.value == 0) {
      if (!rest.empty() || word != "0") {
        report.warn(quoted(word) + " is no level: the list ends there" +
                    (rest.empty() ? "" : ", " + quoted(rest) + " is ignored"));
      }
      return;
    }
    if (reading.used < word.size()) {
      report.warn(quoted(word) + " is read as " + shown(reading.value) +
                  ": only blanks separate levels");
    }
  }
}

// Lines after the seventeenth that hold a setting: often a line missing or
// one too many above, which moves every line after it.
void warnLinesAfter(std::string_view fileBytes, CheckReport& report) {
  TextLines file(fileBytes);
  for (int number = 0; number < kConfigLineCount; ++number) file.next();
  int withText = 0;
  while (!file.atEnd()) {
    const std::string_view line = file.next();
    if (!trimTrailingBlanks(line.substr(0, line.find(';'))).empty()) ++withText;
  }
  if (withText > 0) {
    report.warn(std::to_string(withText) + " more line" + (withText == 1 ? "" : "s") +
                " with text after line 17 " + (withText == 1 ? "is" : "are") +
                " ignored: is a line missing or one too many above?");
  }
}

int lineCount(std::string_view fileBytes) {
  TextLines file(fileBytes);
  int count = 0;
  for (; !file.atEnd(); ++count) file.next();
  return count;
}

}  // namespace

std::optional<RunConfig> checkConfig(std::string_view fileBytes, CheckReport& report) {
  ConfigLines lines;
  try {
    lines = readConfigLines(fileBytes);
  } catch (const RunFailure&) {
    report.item("callroll.cfg has " + std::to_string(lineCount(fileBytes)) + " lines");
    report.fail("callroll.cfg needs 17 lines: a run shows the configuration screen");
    return std::nullopt;
  }
  // Every line read first, so that each value shows what the whole file gives.
  RunConfig config;
  std::array<int, kConfigLineCount> failures{};
  for (int number = 1; number <= kConfigLineCount; ++number) {
    const std::string& line = lines[static_cast<std::size_t>(number - 1)];
    try {
      interpretConfigLine(number, line, config);
    } catch (const RunFailure& failure) {
      failures[static_cast<std::size_t>(number - 1)] = failure.number();
    }
  }
  // A level list that meets a number too large keeps the places before it
  // and the run goes on: warned below.
  for (const auto& [number, list] :
       {std::pair{5, &config.excludedLevels}, std::pair{16, &config.hiddenLevels}}) {
    try {
      readLevelList(lines[static_cast<std::size_t>(number - 1)], *list);
    } catch (const RunFailure&) {
    }
  }

  bool failed = false;
  for (int number = 1; number <= kConfigLineCount; ++number) {
    const auto index = static_cast<std::size_t>(number - 1);
    const std::string& line = lines[index];
    report.item("Line " + std::to_string(number) + ", " + std::string(kPurposes[index]) + ": " +
                quoted(line));
    if (failures[index] != kOk) {
      report.fail("line " + std::to_string(number) + ": " +
                  failureText(number, line, failures[index]) +
                  "; a run shows the configuration screen");
      failed = true;
      continue;
    }
    report.detail("a run uses: " + valueText(number, line, config));
    switch (kKinds[index]) {
      case Kind::Number:
        warnNumber(number, line, report);
        break;
      case Kind::YesNo:
        warnYesNo(line, false, report);
        break;
      case Kind::YesNoCapitalOnly:
        warnYesNo(line, true, report);
        break;
      case Kind::LevelList:
        warnLevelList(line, report);
        break;
      case Kind::Text:
        break;
    }
  }
  warnLinesAfter(fileBytes, report);
  if (failed) return std::nullopt;
  return config;
}

}  // namespace callroll
