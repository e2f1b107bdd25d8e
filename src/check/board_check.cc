/*
 * Tells a board's operator what a run would do with the present configuration, files and ports.
 * checkBoard reads the configuration first and goes on to the files and the caller's line only
 * when checkConfig yields one. The checks call the functions that read and format for a run, such
 * as parseDropFile, parseHistory and composeBulletin, and turn their failures into words. Findings
 * go to one CheckReport in the order they are met, which gives both the text and the verdict. The
 * caller found in the drop file is handed on to the check of the line.
 */
#include "check/board_check.h"

#include <optional>

#include "bulletin/bulletin_composer.h"
#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/drop_file.h"
#include "bulletin/history_reader.h"
#include "check/check_report.h"
#include "check/config_check.h"
#include "config/config_reader.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"

namespace callroll {
namespace {

constexpr int kPortCount = 9;
constexpr std::string_view kErrorLogName = "CALLROLL.Err";

std::string failureText(int number) {
  return std::string(failureMessage(number)) + " (" + std::to_string(number) + ")";
}

// Why a file could not be replaced, or empty when it could.
std::string writeProblem(WriteAccess access) {
  // An empty text means no problem to the callers, so a new enumerator needs its own case here;
  // without one it would be reported as a file that can be written.
  switch (access) {
    case WriteAccess::Possible:
      return "";
    case WriteAccess::DirectoryMissing:
      return "its directory does not exist";
    case WriteAccess::NotADirectory:
      return "a part of its path is a file, not a directory";
    case WriteAccess::DirectoryNotWritable:
      return "no file can be made in its directory";
    case WriteAccess::FileReadOnly:
      return "it is read-only";
    case WriteAccess::FileIsADirectory:
      return "it is a directory";
  }
  return "";
}

// The caller the drop file names, or nothing when a run shows the drop-file screen.
std::optional<CallerInfo> checkDropFile(const RunConfig& config, FileSystem& files,
                                        CheckReport& report) {
  report.item("Drop file " + quoted(config.dropFilePath));
  std::string bytes;
  if (const int failure = files.readFile(config.dropFilePath, kDropFileReadLimit, &bytes);
      failure != kOk) {
    report.fail("the drop file cannot be read: " + failureText(failure) +
                "; a run shows the drop-file screen");
    return std::nullopt;
  }
  const CallerInfo caller = parseDropFile(bytes);
  report.detail("caller " + quoted(trimTrailingBlanks(caller.name)) + " from " +
                quoted(trimTrailingBlanks(caller.place)) + ", level " + quoted(caller.levelText) +
                ", port " + quoted(caller.portText) + ", graphics " + quoted(caller.graphicsText));
  // Both readNumber and formatCallerEntry can meet a number too large to hold, and either failure
  // leads to the same report.
  try {
    const float level = readNumber(caller.levelText);
    // The excluded list is asked first, so a level on both lists is reported as left out and not
    // as hidden.
    if (levelListed(config.excludedLevels, level)) {
      report.detail("this level is on the excluded list: a run leaves the caller out");
    } else if (levelListed(config.hiddenLevels, level)) {
      report.detail("this level is on the hidden list: listed, shown nothing");
    }
    // Called only for the failure it may throw; the entry is dropped, so an empty time will do.
    formatCallerEntry(config, caller, LocalTime{});
  } catch (const RunFailure&) {
    report.fail(
        "the drop file holds a number too large to be held; a run shows the drop-file screen");
    return std::nullopt;
  }
  return caller;
}

// The colour bulletin as a run finds it.
struct FoundList {
  // Kept apart from damage because the two are judged differently: this is the answer of the file
  // system, and damage stays kOk unless the bytes were read and then could not be parsed.
  int readFailure = kOk;
  int damage = kOk;  // what reading the list met, when the file was read
  std::size_t keptCallers = 0;

  // A run that starts the list over writes both bulletins from the reset,
  // where a failure is no trap's: the run shows it and ends. Otherwise a
  // failed write is logged.
  bool startsOver() const {
    // Once the file was read, any damage starts the list over. When it was not, startsListOver
    // decides: a missing file (53) does, refused access does not.
    return readFailure == kOk ? damage != kOk : startsListOver(readFailure);
  }
  std::string_view failedWrite() const {
    return startsOver() ? "a run shows the failure on the local screen and ends"
                        : "a run logs the failure";
  }
};

FoundList findList(const RunConfig& config, FileSystem& files) {
  FoundList list;
  std::string bytes;
  // The same limit as in readHistory, so a huge file is judged by the same bytes.
  list.readFailure = files.readFile(config.colourBulletinPath, kBulletinReadLimit, &bytes);
  if (list.readFailure != kOk) return list;
  BulletinHistory history;
  try {
    parseHistory(std::move(bytes), config.callerCount, history);
    // Counts what a run would take back, not what the file holds: with a callerCount of 10, a list
    // of ten gives 9. After a failure it stays 0.
    list.keptCallers = history.entries.size();
  } catch (const RunFailure& damage) {
    list.damage = damage.number();
  }
  return list;
}

// Used for both bulletins. The list is the colour bulletin's in either case, since its state
// decides whether a failed write ends the run or is logged.
void checkReplaceable(std::string_view what, const std::string& path, const FoundList& list,
                      BoardDirectory& directory, CheckReport& report) {
  if (path.empty()) {
    report.fail(std::string(what) + ": no path given; " + std::string(list.failedWrite()));
    return;
  }
  const std::string problem = writeProblem(directory.replaceAccess(path));
  if (problem.empty()) {
    report.detail("a run can replace it");
  } else {
    report.fail(std::string(what) + " " + quoted(path) + " cannot be replaced: " + problem + "; " +
                std::string(list.failedWrite()));
  }
}

// A list written with these settings must read back on the next run; a
// board name holding the byte 199, for one, would be taken for the line
// under the header and start the list over on every call.
void checkListReadsBack(const RunConfig& config, CheckReport& report) {
  // An empty caller is enough, because it is the settings that are tried here.
  const CallerEntry caller = formatCallerEntry(config, CallerInfo{}, LocalTime{});
  const BulletinHistory none;
  const std::string written =
      composeBulletin(BulletinVariant::Colour, config, none, caller, listCountText(1));
  // The reader leaves one place for the next caller, so a callerCount of 1 gives none back and 2
  // or more gives the one written.
  const std::size_t kept = config.callerCount > 1 ? 1 : 0;
  BulletinHistory read;
  try {
    parseHistory(written, config.callerCount, read);
    // A wrong number of entries and a thrown failure both end at the warning below, which is why
    // the catch is empty.
    if (read.entries.size() == kept) return;
  } catch (const RunFailure&) {
  }
  report.warn(
      "a list written with these settings does not read back: every run starts the list over "
      "(a character of the board name or the head code marks a line of the list)");
}

void checkColourBulletin(const RunConfig& config, const FoundList& list, BoardDirectory& directory,
                         CheckReport& report) {
  report.item("Colour bulletin " + quoted(config.colourBulletinPath));
  // A missing directory (76) matches none of these branches, as it starts the list over without
  // any damage; what is wrong with the path is left to checkReplaceable at the end.
  if (list.readFailure == kFileNotFound) {
    report.detail("not there yet: a run starts a new list");
  } else if (list.readFailure != kOk && !startsListOver(list.readFailure)) {
    report.fail("the colour bulletin cannot be read: " + failureText(list.readFailure) +
                "; a run logs the failure and leaves both bulletins as they are");
  } else if (list.damage != kOk) {
    report.warn("the colour bulletin is damaged (" + failureText(list.damage) +
                "): a run starts the list over and the callers kept in it are lost");
  } else if (list.readFailure == kOk) {
    report.detail("holds " + std::to_string(list.keptCallers) + " kept caller" +
                  (list.keptCallers == 1 ? "" : "s"));
  }
  // Done whatever state the present list is in, since it depends on the settings alone.
  checkListReadsBack(config, report);
  checkReplaceable("the colour bulletin", config.colourBulletinPath, list, directory, report);
}

void checkFiles(const RunConfig& config, FileSystem& files, BoardDirectory& directory,
                CheckReport& report, std::optional<CallerInfo>& caller) {
  report.section("Files");
  caller = checkDropFile(config, files, report);
  report.item("Plain bulletin " + quoted(config.plainBulletinPath));
  // Read before the plain bulletin is judged, because the wording for a failed write needs it; the
  // same result then serves the colour bulletin, and the file is read once.
  const FoundList list = findList(config, files);
  checkReplaceable("the plain bulletin", config.plainBulletinPath, list, directory, report);
  checkColourBulletin(config, list, directory, report);
  report.item("Error log " + quoted(kErrorLogName));
  const std::string problem = writeProblem(directory.appendAccess(std::string(kErrorLogName)));
  if (problem.empty()) {
    report.detail("a run can write it");
  } else {
    report.warn("the error log cannot be written: " + problem + "; failures would go unrecorded");
  }
}

void checkCallersLine(const RunConfig& config, const std::optional<CallerInfo>& caller,
                      BoardDirectory& directory, CheckReport& report) {
  report.section("The caller's line");
  // The loop starts at 1, so 0, for no caller or no port, matches no port and leaves just the
  // dangling links to be reported.
  const int callerPort = caller ? portNumberOf(caller->portText) : 0;
  for (int port = 1; port <= kPortCount; ++port) {
    const PortLink link = directory.portLink(port);
    const std::string name = "COM" + std::to_string(port);
    // Reported for each port, not just the caller's, as a later caller may come in on it. A
    // present or absent port matters only for this caller: on port 2 without a COM2, the line is
    // standard input and output.
    if (link == PortLink::Dangling) {
      report.item(name + " is a link to something that does not exist");
      report.warn("a caller on port " + std::to_string(port) +
                  " gets nothing: the port cannot be opened and the run ends at once");
    } else if (link == PortLink::Present && port == callerPort) {
      report.item(name + " is here: the caller's line is the port it names");
    } else if (link == PortLink::Absent && port == callerPort) {
      report.item("no " + name + " here: the caller's line is standard input and output");
    }
  }
  // Without a usable drop file nothing can be said about where the caller sits.
  if (!caller) return;
  if (callerPort == 0) {
    report.item("the drop file names no port (" + quoted(caller->portText) +
                "): the caller sits at the local screen");
    if (config.showToCaller && directory.localeSpeaksUtf8()) {
      report.warn(
          "the locale's character set is UTF-8: on a terminal the list is shown in UTF-8, so a "
          "caller on standard input and output under COM0: gets UTF-8, not code page 437; run "
          "the door with LC_ALL=C");
    }
  }
}

}  // namespace

BoardCheck checkBoard(FileSystem& files, BoardDirectory& directory) {
  CheckReport report;
  report.section(kConfigFileName);
  std::string bytes;
  std::optional<RunConfig> config;
  // When this fails, config stays empty and the report ends after its first section, as every
  // later check needs the settings.
  if (const int failure = files.readFile(std::string(kConfigFileName), kConfigReadLimit, &bytes);
      failure != kOk) {
    report.fail("callroll.cfg cannot be read: " + failureText(failure) +
                "; a run shows the configuration screen");
  } else {
    config = checkConfig(bytes, report);
  }
  if (config) {
    std::optional<CallerInfo> caller;
    checkFiles(*config, files, directory, report, caller);
    checkCallersLine(*config, caller, directory, report);
  }
  BoardCheck check{report.finished(), report.runWouldSucceed()};
  // Converted once, over the finished text, because names and paths from the files go into the
  // report as the bytes they were read as.
  if (directory.localeSpeaksUtf8()) check.report = cp437ToUtf8(check.report, false);
  return check;
}

}  // namespace callroll
