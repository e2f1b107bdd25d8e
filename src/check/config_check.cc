#include "check/config_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "config/alarm_length.h"
#include "config/built_in_words.h"
#include "config/config_lines.h"
#include "config/config_reader.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

// Past this an alarm keeps the caller waiting at a blank screen.
constexpr std::chrono::seconds kAlarmThatHoldsTheNode{10};
constexpr std::size_t kTitleWidth = 80;

bool whole(float value) { return value == std::floor(value); }

// A number as a sysop wrote it: whole numbers in digits, without a point or
// an exponent; others in their shortest form.
std::string shown(float value) {
  if (whole(value) && std::fabs(value) < 1e15f) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// An alarm's length in seconds, to a tenth.
std::string alarmSeconds(float alarm) {
  const auto tenths =
      std::chrono::duration_cast<std::chrono::milliseconds>(alarmLength(alarm)).count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " seconds";
}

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
  for (const TitleColour& colour : kTitleColours) {
    if ("\x1b[" + std::string(colour.parameters) + ";40m" == config.titleColourSequence) {
      return std::string(colour.name);
    }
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
      return config.alarm > 0 ? "sounds for " + alarmSeconds(config.alarm) +
                                    " where a speaker exists (" + shown(config.alarm) + ")"
                              : "silent";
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
      return "no such title colour: 1 to 13 are the colours, and past 30 a run finds nothing to "
             "count";
    case 15:
      return "no such board type: 1 to 4 are the board types, and past 16 a run finds nothing to "
             "count";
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
    case 9:
      if (alarmLength(value) > kAlarmThatHoldsTheNode) {
        report.warn("the alarm sounds for " + alarmSeconds(value) +
                    " where a speaker exists, and the node waits for it before the list is "
                    "written or shown");
      }
      break;
    case 11:
      if (value < 1) report.warn("below 1: raised to 1");
      if (value > 1 && !whole(value)) report.warn("a fraction: only the whole part counts");
      break;
    case 12:
      if (!whole(value)) report.warn("a fraction: only the whole part counts");
      if (value > 14 && value <= 30) {
        report.warn(
            "beyond 14: no title colour (15 to 30 count on into the board types and the "
            "month names)");
      }
      if (value < 0) report.warn("below 0: no title colour");
      break;
    case 15:
      if (!whole(value)) report.warn("a fraction: only the whole part counts");
      if (value > 5 && value <= 16) {
        report.warn(
            "beyond 5: no board type, no head code (6 to 16 count on into the month "
            "names)");
      }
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

// A byte-order mark is skipped; line ends converted twice split every line;
// a file saved as UTF-16 reads with its NULs dropped.
void noteLineEnds(std::string_view fileBytes, CheckReport& report) {
  if (fileBytes.starts_with("\xff\xfe") || fileBytes.starts_with("\xfe\xff") ||
      fileBytes.find('\0') != std::string_view::npos) {
    report.warn(
        "callroll.cfg is saved as UTF-16 (a Windows editor's \"Unicode\"): a run reads it with "
        "its NUL bytes dropped, so its byte-order mark becomes two stray characters before the "
        "board name and every character beyond ASCII is lost; save it as UTF-8 or as plain "
        "text");
  }
  if (fileBytes.starts_with(kByteOrderMark)) {
    report.note(
        "callroll.cfg starts with a UTF-8 byte-order mark, as Windows editors write; a "
        "run skips it");
  }
  if (fileBytes.find("\r\r\n") != std::string_view::npos) {
    report.warn(
        "lines end in CR CR LF: CR LF line ends converted once more (a transfer in text "
        "mode, or unix2dos on a file that had them), so each line is followed by an "
        "empty one and the settings move down; convert the file back to CR LF or LF");
  }
}

// Characters that code page 437 does not hold, and a title too wide.
void warnBoardName(const std::string& line, const RunConfig& config, CheckReport& report) {
  const auto lost = questionMarksAdded(line, config.boardName);
  if (lost > 0) {
    report.warn(std::to_string(lost) + " character" + (lost == 1 ? "" : "s") +
                " of the board name cannot be written in code page 437 and become" +
                (lost == 1 ? "s" : "") + " '?'");
  }
  const CallerEntry entry = formatCallerEntry(config, CallerInfo{}, LocalTime{});
  const BulletinHistory none;
  const std::string plain =
      composeBulletin(BulletinVariant::Plain, config, none, entry,
                      listCountText(static_cast<std::size_t>(config.callerCount)));
  TextLines lines(plain);
  while (!lines.atEnd()) {
    const std::string_view text = lines.next();
    if (text.find(config.boardName) != std::string_view::npos && text.size() > kTitleWidth) {
      report.warn("the board name is " + std::to_string(config.boardName.size()) +
                  " characters long: the title line is " + std::to_string(text.size()) +
                  " columns wide, past the screen's " + std::to_string(kTitleWidth) +
                  " (35 characters fit)");
      return;
    }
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
  noteLineEnds(fileBytes, report);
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
    report.item("Line " + std::to_string(number) + ", " + std::string(kConfigLines[index].purpose) +
                ": " + quoted(cp437FromUtf8(line)));
    if (failures[index] != kOk) {
      report.fail("line " + std::to_string(number) + ": " +
                  failureText(number, line, failures[index]) +
                  "; a run shows the configuration screen");
      failed = true;
      continue;
    }
    report.detail("a run uses: " + valueText(number, line, config));
    switch (kConfigLines[index].kind) {
      case LineKind::Number:
        warnNumber(number, line, report);
        break;
      case LineKind::YesNo:
        warnYesNo(line, false, report);
        break;
      case LineKind::YesNoCapitalOnly:
        warnYesNo(line, true, report);
        break;
      case LineKind::LevelList:
        warnLevelList(line, report);
        break;
      case LineKind::Text:
        if (number == 1) warnBoardName(line, config, report);
        break;
    }
  }
  warnLinesAfter(fileBytes, report);
  if (failed) return std::nullopt;
  return config;
}

}  // namespace callroll
