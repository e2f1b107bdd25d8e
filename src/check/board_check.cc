#include "check/board_check.h"

#include <limits>
#include <optional>

#include "bulletin/bulletin_history.h"
#include "bulletin/history_reader.h"
#include "bulletin/list_start_over.h"
#include "bulletin/path_collisions.h"
#include "check/caller_line_check.h"
#include "check/check_report.h"
#include "check/config_check.h"
#include "check/drop_file_check.h"
#include "check/volume_check.h"
#include "config/config_reader.h"
#include "core/cp437_utf8.h"
#include "core/kept_list_lines.h"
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
  int damage = kOk;             // what reading the list met, when the file was read
  bool resetLeftover = false;   // empty, or the one empty line a reset leaves
  std::size_t keptCallers = 0;  // what a run takes back
  std::size_t heldCallers = 0;  // what the file holds, whatever line 6 says
  // The 1-based place of the first entry whose line ends before its body
  // does (a copy or a write cut short); 0 for none.
  std::size_t firstCutEntry = 0;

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
    parseHistory(bytes, config.callerCount, history);
    list.keptCallers = history.entries.size();
  } catch (const RunFailure& damage) {
    list.damage = damage.number();
  }
  // All of it, as a node with a longer list would take it back.
  try {
    parseHistory(std::move(bytes), std::numeric_limits<int>::max(), history);
  } catch (const RunFailure&) {
  }
  list.heldCallers = history.entries.size();
  for (std::size_t place = 0; place < history.entries.size(); ++place) {
    if (history.entries[place].body().size() < kEntryBodySize) {
      list.firstCutEntry = place + 1;
      break;
    }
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

// An existing file that a run opens for writing, for a lock on it: one of
// another user's (the sysop's first try as root) may not open so, and root
// judging for the board's user must not let that pass either.
void checkOpenable(std::string_view what, const std::string& path, std::string_view purpose,
                   const UserLook& user, BoardDirectory& directory, CheckReport& report) {
  const OpenLook look = directory.openLook(path);
  if (!look.exists) return;
  const std::string fix =
      "; as root: chown " + (user.root ? user.directoryOwner : user.name) + " " + path;
  if (!look.writable) {
    report.warn(std::string(what) + " belongs to " + quoted(look.owner) + " and the user " +
                quoted(user.name) + " may not open it for writing, as a run does " +
                std::string(purpose) + fix);
  } else if (user.root && !user.directoryOwner.empty() && look.owner.empty()) {
    report.warn(std::string(what) + " belongs to root, the board directory to " +
                quoted(user.directoryOwner) + ": a board that runs its doors as " +
                quoted(user.directoryOwner) + " may not open it for writing, as a run does " +
                std::string(purpose) + fix);
  }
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
    std::string holds = "holds " + std::to_string(list.heldCallers) + " kept caller" +
                        (list.heldCallers == 1 ? "" : "s");
    if (list.keptCallers != list.heldCallers) {
      holds += "; a run keeps the newest " + std::to_string(list.keptCallers) +
               " and puts its caller on top";
    }
    report.detail(holds);
    // Another node with a longer line 6 may have written it: a run here
    // drops the rest from the file.
    if (list.heldCallers > static_cast<std::size_t>(config.callerCount)) {
      report.warn("a run here cuts the list from " + std::to_string(list.heldCallers) + " to " +
                  std::to_string(config.callerCount) + " callers, for good: line 6 says " +
                  std::to_string(config.callerCount) +
                  "; where nodes share the list, give them all the same line 6");
    }
    if (list.firstCutEntry != 0) {
      report.warn("the list is cut short inside entry " + std::to_string(list.firstCutEntry) +
                  " (its line ends before its columns do): a run keeps that entry as it is, a "
                  "line too short for the box on every later call; delete that line from the "
                  "file, or the file to start a new list");
    }
  }
  checkReplaceable("the colour bulletin", config.colourBulletinPath, list, directory, report);
  checkOpenable("the colour bulletin", config.colourBulletinPath,
                "to lock it while the new list goes in", directory.user(), directory, report);
  checkVolume(config.colourBulletinPath, directory, report);
  checkOwnFiles(config, directory, report);
}

void checkListLock(const std::string& lockFile, BoardDirectory& directory, CheckReport& report) {
  report.item("List lock " + pathAndTarget(lockFile, directory));
  const OpenLook look = directory.openLook(lockFile);
  if (!look.exists) {
    report.detail("not there yet: the first run makes it, beside the colour bulletin");
  } else if (look.writable && directory.kindAtName(lockFile).empty()) {
    report.detail("nodes take turns on the list through it");
  } else {
    report.detail(
        "a run cannot use it: nodes take turns in a lock file of their user's own "
        "beside it (see the warning)");
  }
  checkOpenable("the lock file", lockFile, "to take the list lock, so that nodes take turns",
                directory.user(), directory, report);
}

// Whom the check judges for; root judging for a board another user owns
// gets what root may, which the board's user may not.
void sayWhomJudgedFor(const UserLook& user, CheckReport& report) {
  report.item("judged for the user " + quoted(user.name) + ", as a run by this user would go");
  if (user.root && !user.directoryOwner.empty()) {
    report.note("checked as root, but the board directory belongs to " +
                quoted(user.directoryOwner) +
                ": a board that runs its doors as that user may be refused what root is "
                "allowed; run the check as that user (sudo -u " +
                user.directoryOwner + " callroll --check)");
  }
}

std::optional<CallerInfo> checkFiles(const RunConfig& config, const CheckOptions& options,
                                     FileReader& files, BoardDirectory& directory,
                                     CheckReport& report) {
  report.section("Files");
  sayWhomJudgedFor(directory.user(), report);
  const DropFileFound drop = checkDropFile(config, options.dropPath, options.door32Path.has_value(),
                                           options.useHandle, files, directory, report);
  if (drop.absentBetweenCalls) report.succeedsOnlyAfter("once the board has written the drop file");
  report.item("Plain bulletin " + pathAndTarget(config.plainBulletinPath, directory));
  const FoundList list = findList(config, files, directory);
  checkReplaceable("the plain bulletin", config.plainBulletinPath, list, directory, report);
  checkColourBulletin(config, list, directory, report);
  checkListLock(files.listLockFile(config.colourBulletinPath), directory, report);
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

void checkLocalScreen(const RunConfig& config, const std::optional<CallerInfo>& caller,
                      bool callerAtConsole, const LocaleLook& locale, CheckReport& report) {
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
        "the drop file names no port (COM0:), so a caller the board puts on standard input "
        "and output would get UTF-8, not code page 437: run the door with LC_ALL=C for such "
        "calls");
  } else if (caller) {
    report.note(
        "the local screen gets the list in UTF-8, as a sysop's UTF-8 console wants; this "
        "caller is on a port and gets code page 437 whatever the locale");
  } else {
    report.note(
        "the local screen gets the list in UTF-8, as a sysop's UTF-8 console wants; a "
        "board that puts the caller on standard input and output with COM0: wants the "
        "door run with LC_ALL=C instead");
  }
}

// A bulletin path that names a file the run needs otherwise makes a
// configuration the run cannot use.
bool pathsCollide(const RunConfig& config, const CheckOptions& options, FileReader& files,
                  CheckReport& report) {
  const OtherRunFiles others{std::string(kErrorLogName),
                             files.listLockFile(config.colourBulletinPath), options.door32Path};
  const std::optional<PathCollision> collision = findPathCollision(
      config, others, [&](const std::string& path) { return files.fileIdentity(path); });
  if (!collision) return false;
  report.item("Files the configuration names");
  report.fail(collision->bulletin + " names " + collision->other +
              ", directly or through links: a run would write over it, so a run shows the "
              "configuration screen and writes nothing; give the bulletin a file of its own");
  return true;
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
    if (config && pathsCollide(*config, options, files, report)) config.reset();
  }
  const LocaleLook locale = directory.locale();
  if (config) {
    const std::optional<CallerInfo> caller = checkFiles(*config, options, files, directory, report);
    const bool callerAtConsole = checkCallersLine(
        caller, {options.socketDescriptor, options.connectPort, options.door32Path}, files,
        directory, report);
    checkLocalScreen(*config, caller, callerAtConsole, locale, report);
  }
  BoardCheck check{report.finished(), report.runWouldSucceed()};
  if (locale.speaksUtf8) check.report = cp437ToUtf8(check.report, false);
  return check;
}

}  // namespace callroll
