// The configuration reader and the level lists over any "callroll.cfg", as a
// sysop's editor may leave it. A RunFailure is the configuration screen;
// otherwise every setting lies in its range, the level lists end at their
// first 0, and a bulletin composed with the settings still keeps its list.
// The sysop's check reads every file alike: it finds the configuration
// screen exactly where a run does, and the same settings otherwise.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bulletin/bulletin_composer.h"
#include "bulletin/history_reader.h"
#include "check/config_check.h"
#include "config/config_reader.h"
#include "core/run_failure.h"
#include "fuzz_check.h"

namespace callroll {
namespace {

using fuzz::check;

void checkLines(const ConfigLines& lines) {
  for (const std::string& line : lines) {
    check(line.find_first_of(std::string_view(";\r\n\x1a\0", 5)) == std::string::npos,
          "a setting holds no comment, line end, end-of-file mark or NUL");
    check(line.empty() || line.back() != ' ', "a setting has no trailing blanks");
  }
}

void checkRanges(const RunConfig& config, const ConfigLines& lines) {
  check(config.callerCount >= 1 && config.callerCount <= 9999, "callerCount is 1 to 9999");
  check(config.blankLines >= 1, "blankLines is at least 1");
  check(!config.boardName.empty(), "the board name is never empty");
  const std::string& title = config.titleColourSequence;
  check(title.empty() || (title.size() == 10 && title.rfind("\x1b[", 0) == 0 &&
                          title.compare(6, 4, ";40m") == 0),
        "the title colour is none or ESC[i;ff;40m");
  const std::pair<std::string, std::string> headCodes(config.headCodeY, config.headCodeN);
  check(headCodes == std::pair<std::string, std::string>() ||
            headCodes == std::pair<std::string, std::string>("\x05\x10", "\x02") ||
            headCodes == std::pair<std::string, std::string>("{PB", "{NS") ||
            headCodes == std::pair<std::string, std::string>("\x05\x01", "\x0c") ||
            headCodes == std::pair<std::string, std::string>(" ", "\x02"),
        "the head codes are none or a board type's");
  check(config.useFossil == (lines[16] == "Y"), "FOSSIL takes an upper-case Y only");
}

// Levels fill places from the first; the first 0 ends the list.
void checkLevelList(const LevelList& list) {
  bool ended = false;
  for (const float place : list) {
    check(!std::isnan(place), "a level is a number");
    check(!ended || place == 0, "no level follows the place that ended the list");
    ended = ended || place == 0;
  }
}

void readLevelListAsTheRunDoes(std::string_view line, LevelList& list) {
  try {
    readLevelList(line, list);
  } catch (const RunFailure& failure) {
    check(failure.number() == kOverflow, "a level list fails only on a number too large");
  }
  checkLevelList(list);
}

// The board name, the head code and the blank lines stand above the list;
// none of them may make the next run lose it. A board name holding the byte
// 199 reads as the separator: the list is then reset on every run, as the
// history format says, so such a name is left out here.
void checkListSurvives(const RunConfig& config) {
  const CallerEntry caller = fuzz::sampleEntry();
  const BulletinHistory none;
  const std::string colour =
      composeBulletin(BulletinVariant::Colour, config, none, caller, listCountText(1));
  composeBulletin(BulletinVariant::Plain, config, none, caller, listCountText(1));
  if (config.boardName.find('\xc7') != std::string::npos) return;
  BulletinHistory read;
  try {
    parseHistory(colour, config.callerCount, read);
  } catch (const RunFailure&) {
    check(false, "a bulletin composed with these settings reads back");
  }
  const std::size_t expected = config.callerCount > 1 ? 1 : 0;
  check(read.entries.size() == expected, "the list reads back");
  if (expected == 1) {
    check(read.entries[0].prefix() == "\xba \x1b[1;35m" &&
              read.entries[0].body() == fuzz::entryBody(caller),
          "the new entry reads back as written");
  }
}

}  // namespace
}  // namespace callroll

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callroll;
  ConfigLines lines;
  RunConfig config;
  CheckReport report;
  const std::optional<RunConfig> checked = checkConfig(fuzz::bytesOf(data, size), report);
  try {
    config = readConfig(fuzz::bytesOf(data, size), lines);
  } catch (const RunFailure&) {
    check(!checked && !report.runWouldSucceed(), "the check finds the configuration screen too");
    return 0;  // the configuration screen
  }
  check(checked && checked->boardName == config.boardName &&
            checked->callerCount == config.callerCount && checked->headCodeY == config.headCodeY &&
            checked->titleColourSequence == config.titleColourSequence,
        "the check reads the settings a run reads");
  checkLines(lines);
  checkRanges(config, lines);
  readLevelListAsTheRunDoes(lines[4], config.excludedLevels);
  readLevelListAsTheRunDoes(lines[15], config.hiddenLevels);
  checkListSurvives(config);
  return 0;
}
