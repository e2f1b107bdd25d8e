#include "check/board_check.h"

#include <optional>

#include "bulletin/bulletin_composer.h"
#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/history_reader.h"
#include "bulletin/list_start_over.h"
#include "check/caller_line_check.h"
#include "check/check_report.h"
#include "check/config_check.h"
#include "check/drop_file_check.h"
#include "config/config_reader.h"
#include "core/cp437_utf8.h"
#include "core/run_failure.h"
#include "core/text.h"

namespace callroll {
namespace {

constexpr std::string_view kErrorLogName = "CALLROLL.Err";
// What a reset leaves in both bulletins: one empty line.
constexpr std::string_view kResetLeftover = "\r\n";

// Why a file could not be replaced, or empty when it could; a link's
// target is named before it, so "that directory" is the target's.
std::string writeProblem(WriteAccess access, bool linked) {
  switch (access) {
    case WriteAccess::Possible:
      return "";
    case WriteAccess::DirectoryMissing:
      return linked ? "that directory does not exist" : "its directory does not exist";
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

// The colour bulletin as a run finds it.
struct FoundList {
  int readFailure = kOk;
  int damage = kOk;            // what reading the list met, when the file was read
  bool resetLeftover = false;  // empty, or the one empty line a reset leaves
  std::size_t keptCallers = 0;

  // A run that starts the list over writes both bulletins from the reset,
  // where a failure is no trap's: the run shows it and ends. Otherwise a
  // failed write is logged.
  bool startsOver() const {
    return readFailure == kOk ? damage != kOk : startsListOver(readFailure);
  }
  std::string_view failedWrite() const {
    return startsOver() ? "a run shows the failure on the local screen and ends"
                        : "a run logs the failure";
  }
};

// The verdict on the links of path's way, when it has any: a run follows
// only those that belong to its user or to root. False when it would not
// follow one, which it then names.
bool checkLinks(std::string_view what, const std::string& path, BoardDirectory& directory,
                CheckReport& report) {
  const RefusedLink refused = directory.refusedLink(path);
  if (!refused.path.empty()) {
    report.fail(std::string(what) + ": the link " + quoted(refused.path) + " belongs to user " +
                std::to_string(refused.owner) +
                ", neither this user nor root, so a run does not follow it: it logs 75 and "
                "writes nothing through it; make the link again as this user or as root (ln "
                "-sfn), or name the file itself");
    return false;
  }
  if (!directory.linkTarget(path).empty()) {
    report.detail("its links belong to this user or to root: a run follows them");
  }
  return true;
}

FoundList findList(const RunConfig& config, FileReader& files, BoardDirectory& directory) {
  FoundList list;
  // A run reads the list through no link it would not follow.
  if (!directory.refusedLink(config.colourBulletinPath).path.empty()) {
    list.readFailure = kPathFileAccessError;
    return list;
  }
  std::string bytes;
  list.readFailure = files.readFile(config.colourBulletinPath, kBulletinReadLimit, &bytes);
  if (list.readFailure != kOk) return list;
  list.resetLeftover = bytes.empty() || bytes == kResetLeftover;
  BulletinHistory history;
  try {
    parseHistory(std::move(bytes), config.callerCount, history);
    list.keptCallers = history.entries.size();
  } catch (const RunFailure& damage) {
    list.damage = damage.number();
  }
  return list;
}

void checkReplaceable(std::string_view what, const std::string& path, const FoundList& list,
                      BoardDirectory& directory, CheckReport& report) {
  if (path.empty()) {
    report.fail(std::string(what) + ": no path given; " + std::string(list.failedWrite()));
    return;
  }
  if (!checkLinks(what, path, directory, report)) return;
  const bool linked = !directory.linkTarget(path).empty();
  const std::string problem = writeProblem(directory.replaceAccess(path), linked);
  if (problem.empty()) {
    report.detail("a run can replace it");
  } else {
    report.fail(std::string(what) + " " + pathAndTarget(path, directory) +
                " cannot be replaced: " + problem + "; " + std::string(list.failedWrite()));
  }
  if (const unsigned names = directory.nameCount(path); names > 1) {
    report.warn("the file has " + std::to_string(names) +
                " names (hard links): a run replaces it with a new file under this name only, "
                "so after the first call the other names keep the old list; link them "
                "symbolically instead");
  }
}

// A list written with these settings must read back on the next run; a
// board name holding the byte 199, for one, would be taken for the line
// under the header and start the list over on every call.
void checkListReadsBack(const RunConfig& config, CheckReport& report) {
  const CallerEntry caller = formatCallerEntry(config, CallerInfo{}, LocalTime{});
  const BulletinHistory none;
  const std::string written =
      composeBulletin(BulletinVariant::Colour, config, none, caller, listCountText(1));
  const std::size_t kept = config.callerCount > 1 ? 1 : 0;
  BulletinHistory read;
  try {
    parseHistory(written, config.callerCount, read);
    if (read.entries.size() == kept) return;
  } catch (const RunFailure&) {
  }
  report.warn(
      "a list written with these settings does not read back: every run starts the list over "
      "(a character of the board name or the head code marks a line of the list)");
}

// The program's own files beside the list, which a run never reaches
// through a link: at their names stands a regular file or nothing.
void checkOwnFiles(const RunConfig& config, BoardDirectory& directory, CheckReport& report) {
  const std::string target = directory.linkTarget(config.colourBulletinPath);
  const std::string lockPath = (target.empty() ? config.colourBulletinPath : target) + ".lock";
  if (const std::string kind = directory.kindAtName(lockPath); !kind.empty()) {
    report.warn("the lock file " + quoted(lockPath) + " is " + kind +
                ", not a regular file: a run does not use it, and nodes take turns by the "
                "fallback lock instead; remove it (rm) and a run makes a new one");
  }
  const std::string copyPath = damagedCopyPath(config);
  if (const std::string kind = directory.kindAtName(copyPath); kind == "a directory") {
    report.warn(quoted(copyPath) +
                " is a directory: a run cannot keep a damaged list there, and so leaves a "
                "damaged list as it is; remove it");
  } else if (!kind.empty()) {
    report.warn(quoted(copyPath) + " is " + kind +
                ", not a regular file: a run that keeps a damaged list replaces it with the "
                "copy, never writing through it");
  }
}

void checkColourBulletin(const RunConfig& config, const FoundList& list, BoardDirectory& directory,
                         CheckReport& report) {
  report.item("Colour bulletin " + pathAndTarget(config.colourBulletinPath, directory));
  if (list.readFailure == kFileNotFound) {
    report.detail("not there yet: a run starts a new list");
    hintOtherCase(config.colourBulletinPath, directory, report);
  } else if (list.readFailure != kOk && !startsListOver(list.readFailure)) {
    report.fail("the colour bulletin cannot be read: " + failureInWords(list.readFailure) +
                "; a run logs the failure and leaves both bulletins as they are");
  } else if (list.resetLeftover) {
    report.detail("holds only the empty line a reset leaves: a run starts a new list");
  } else if (list.damage != kOk) {
    report.warn("the colour bulletin is damaged (" + failureInWords(list.damage) +
                "): a run starts the list over, keeping the old file as " +
                quoted(damagedCopyPath(config)));
  } else if (list.readFailure == kOk) {
    report.detail("holds " + std::to_string(list.keptCallers) + " kept caller" +
                  (list.keptCallers == 1 ? "" : "s"));
  }
  checkListReadsBack(config, report);
  checkReplaceable("the colour bulletin", config.colourBulletinPath, list, directory, report);
  checkOwnFiles(config, directory, report);
}

std::optional<CallerInfo> checkFiles(const RunConfig& config, const CheckOptions& options,
                                     FileReader& files, BoardDirectory& directory,
                                     CheckReport& report) {
  report.section("Files");
  const DropFileFound drop =
      checkDropFile(config, options.dropPath, options.useHandle, files, directory, report);
  if (drop.absentBetweenCalls) report.succeedsOnlyAfter("once the board has written the drop file");
  report.item("Plain bulletin " + pathAndTarget(config.plainBulletinPath, directory));
  const FoundList list = findList(config, files, directory);
  checkReplaceable("the plain bulletin", config.plainBulletinPath, list, directory, report);
  checkColourBulletin(config, list, directory, report);
  report.item("Error log " + quoted(kErrorLogName));
  const std::string problem =
      writeProblem(directory.appendAccess(std::string(kErrorLogName)), false);
  if (problem.empty()) {
    report.detail("a run can write it");
  } else {
    report.warn("the error log cannot be written: " + problem + "; failures would go unrecorded");
  }
  return drop.caller;
}

void checkLocalScreen(const RunConfig& config, bool callerAtConsole, const LocaleLook& locale,
                      CheckReport& report) {
  report.section("The local screen");
  const std::string name = locale.name.empty() ? "the default" : quoted(locale.name);
  if (!locale.installed) {
    report.item("locale " + name + ": not installed here");
    report.warn(
        "a run falls back to the C locale, so the local screen gets code page 437 as it "
        "is and a UTF-8 console shows its box characters as other characters; install "
        "the locale or name one that is (locale -a lists them)");
    return;
  }
  if (!locale.speaksUtf8) {
    report.item("locale " + name + ": not UTF-8, so the local screen gets code page 437 as it is");
    return;
  }
  report.item("locale " + name + ": UTF-8");
  if (callerAtConsole && config.showToCaller) {
    report.note(
        "the local screen gets the list in UTF-8, as a sysop's UTF-8 console wants; but "
        "this caller is on standard input and output (COM0:) and would get UTF-8, not "
        "code page 437: run the door with LC_ALL=C for such calls");
  } else {
    report.note(
        "the local screen gets the list in UTF-8, as a sysop's UTF-8 console wants; a "
        "board that puts the caller on standard input and output with COM0: wants the "
        "door run with LC_ALL=C instead");
  }
}

}  // namespace

BoardCheck checkBoard(FileReader& files, BoardDirectory& directory, const CheckOptions& options) {
  CheckReport report;
  report.section(kConfigFileName);
  std::string bytes;
  std::optional<RunConfig> config;
  if (const int failure = files.readFile(std::string(kConfigFileName), kConfigReadLimit, &bytes);
      failure != kOk) {
    report.fail("callroll.cfg cannot be read: " + failureInWords(failure) +
                "; a run shows the configuration screen");
    if (failure == kFileNotFound) hintOtherCase(std::string(kConfigFileName), directory, report);
  } else {
    config = checkConfig(bytes, report);
  }
  const LocaleLook locale = directory.locale();
  if (config) {
    const std::optional<CallerInfo> caller = checkFiles(*config, options, files, directory, report);
    const bool callerAtConsole = checkCallersLine(
        caller, {options.socketDescriptor, options.connectPort, options.door32Path}, files,
        directory, report);
    checkLocalScreen(*config, callerAtConsole, locale, report);
  }
  BoardCheck check{report.finished(), report.runWouldSucceed()};
  if (locale.speaksUtf8) check.report = cp437ToUtf8(check.report, false);
  return check;
}

}  // namespace callroll
