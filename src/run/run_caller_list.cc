#include "run/run_caller_list.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/door32_caller.h"
#include "bulletin/drop_file.h"
#include "bulletin/list_start_over.h"
#include "bulletin/path_collisions.h"
#include "bulletin/pending_entries.h"
#include "config/config_reader.h"
#include "core/door32_sys.h"
#include "core/lenient_number.h"
#include "display/bulletin_display.h"
#include "display/end_run.h"
#include "display/port_setup.h"
#include "failure/error_log.h"
#include "failure/trap_dispatch.h"
#include "run/alarm.h"
#include "run/list_store.h"
#include "run/run_state.h"

namespace callroll {
namespace {

// A failure while a level list is read ends only that list.
void readLevelLists(const ConfigLines& lines, RunState& state) {
  struct {
    FailureTrap trap;
    const std::string& line;
    LevelList& list;
  } const lists[] = {{FailureTrap::ExcludedListTrap, lines[4], state.config.excludedLevels},
                     {FailureTrap::HiddenListTrap, lines[15], state.config.hiddenLevels}};
  for (const auto& [trap, line, list] : lists) {
    state.trapInForce = trap;
    try {
      readLevelList(line, list);
    } catch (const RunFailure&) {
      state.trapInForce = FailureTrap::None;
    }
  }
}

void readConfiguration(RunState& state, Platform& platform, const RunOptions& options) {
  StepScope step(state, RunStep::Configuration);
  state.trapInForce = FailureTrap::ConfigTrap;
  std::string bytes;
  raiseIfFailed(platform.files.readFile(std::string(kConfigFileName), kConfigReadLimit, &bytes));
  ConfigLines lines;
  state.config = readConfig(bytes, lines);
  if (options.dropPath) state.config.dropFilePath = *options.dropPath;
  readLevelLists(lines, state);
}

// A bulletin written over a file the run needs would lose it on every call:
// a configuration failure. Looked for once the run is to write (an excluded
// caller's writes nothing), or once the drop file has failed, which may be
// the reason.
void refuseCollidingPaths(RunState& state, Platform& platform, const RunOptions& options) {
  StepScope step(state, RunStep::Configuration);
  const FailureTrap trap = std::exchange(state.trapInForce, FailureTrap::ConfigTrap);
  const OtherRunFiles others{std::string(kErrorLogPath),
                             platform.files.listLockFile(state.config.colourBulletinPath),
                             options.door32Path};
  if (findPathCollision(state.config, others, [&](const std::string& path) {
        return platform.files.fileIdentity(path);
      })) {
    throw RunFailure(kIllegalFunctionCall);
  }
  state.trapInForce = trap;
}

// The caller from the drop file or, when it cannot be read, from the
// DOOR32.SYS the command line named: boards that hand the door a socket may
// write no DOOR.SYS. Without either, the drop file's failure.
CallerInfo callerFromDropFiles(const std::string& dropPath, const RunOptions& options,
                               Platform& platform) {
  std::string bytes;
  const int dropFileFailure = platform.files.readFile(dropPath, kDropFileReadLimit, &bytes);
  if (dropFileFailure == kOk) return parseDropFile(bytes);
  if (options.door32Path &&
      platform.files.readFile(*options.door32Path, kDoor32ReadLimit, &bytes) == kOk) {
    CallerInfo caller = parseDoor32Caller(bytes);
    // The board's comm type 0 beside a line named on the command line is a
    // board that calls every caller local (WWIV on Linux does).
    if (options.lineNamed && portNumberOf(caller.portText) == 0) caller.portText = "COM1:";
    return caller;
  }
  throw RunFailure(dropFileFailure);
}

// False for a caller on the excluded list: the run goes to the end step at
// once. Many calls end here, so this way out costs no exception.
[[nodiscard]] bool readCaller(RunState& state, Platform& platform, const RunOptions& options) {
  StepScope step(state, RunStep::Caller);
  state.trapInForce = FailureTrap::DropFileTrap;
  try {
    state.caller = callerFromDropFiles(state.config.dropFilePath, options, platform);
  } catch (const RunFailure&) {
    refuseCollidingPaths(state, platform, options);
    throw;
  }
  if (options.useHandle && !state.caller.handle.empty()) {
    state.caller.name = state.caller.handle;
  }
  if (const int port = portNumberOf(state.caller.portText); port != 0) platform.port.select(port);
  const float level = readNumber(state.caller.levelText);
  if (levelListed(state.config.excludedLevels, level)) {
    state.doNotShow = true;
    return false;
  }
  refuseCollidingPaths(state, platform, options);
  state.doNotShow = levelListed(state.config.hiddenLevels, level);
  state.entry = formatCallerEntry(state.config, state.caller, platform.clock.localTime());
  soundAlarm(state.config.alarm, platform);
  return true;
}

void setUpPass(int pass, RunState& state) {
  state.variant = pass == 1 ? BulletinVariant::Colour : BulletinVariant::Plain;
  state.bulletinPath = pass == 1 ? state.config.colourBulletinPath : state.config.plainBulletinPath;
}

// The plain bulletin of the list about to go in, written ahead so that its
// way to the disk overlaps the colour bulletin's; null where the colour
// bulletin is shown between the passes (the plain one is then written after
// the showing, as ever) or where it cannot be written ahead (the plain pass
// then writes it, and meets any failure there).
std::unique_ptr<PreparedReplacement> preparePlainBulletin(RunState& state, Platform& platform) {
  std::unique_ptr<PreparedReplacement> prepared;
  if (showingDue(state)) return prepared;
  (void)platform.files.prepareReplacementWith(
      state.config.plainBulletinPath,
      [&state](ByteSink& out) {
        composeBulletin(BulletinVariant::Plain, state.config, state.history, state.entry,
                        state.listCountText, out);
      },
      &prepared);
  return prepared;
}

// Writes the bulletin of the pass while the colour bulletin in place is
// still expected, composed straight into the file as it is written, or puts
// in place the one prepared for it. Returns the version written; null when
// a newer list was in place and nothing was written.
std::unique_ptr<FileVersion> writeBulletin(RunState& state, Platform& platform, ListStore& list,
                                           const FileVersion& expected,
                                           std::unique_ptr<PreparedReplacement> prepared = {}) {
  state.trapInForce = FailureTrap::LogTrap;
  StepScope writing(state, RunStep::BulletinPass);
  platform.console.clearScreen();
  if (prepared) {
    std::unique_ptr<FileVersion> written;
    raiseIfFailedOn(platform.files,
                    prepared->commitIfCurrent(state.config.colourBulletinPath, expected, &written),
                    state.bulletinPath);
    return written;
  }
  return list.replaceIfCurrent(
      state.bulletinPath,
      [&state](ByteSink& out) {
        composeBulletin(state.variant, state.config, state.history, state.entry,
                        state.listCountText, out);
      },
      expected);
}

// Pass 1: the kept list read and the new one written over it, read and
// composed again whenever another node's newer list went in first. Returns
// the version written, or null when the caller was left pending instead;
// *plain is the plain bulletin prepared from the same list.
std::unique_ptr<FileVersion> writeNewList(RunState& state, Platform& platform, ListStore& list,
                                          std::unique_ptr<PreparedReplacement>* plain) {
  return list.writeNewList(state.history, [&](const FileVersion& found) {
    {
      StepScope step(state, RunStep::Composing);
      state.listCountText = listCountText(state.history.entries.size() + 1);
      setUpPass(1, state);
    }
    *plain = preparePlainBulletin(state, platform);
    auto written = writeBulletin(state, platform, list, found);
    if (!written) plain->reset();
    return written;
  });
}

// Shows the bulletin of the pass when it is due. False when the showing
// ended the call's showings: the caller asked to stop at a prompt, or is
// gone (the carrier lost, the keyboard ended, no key for 10 minutes).
[[nodiscard]] bool showingGoesOn(RunState& state, Platform& platform) {
  try {
    showBulletin(state, platform);
  } catch (const GoToEndStep&) {
    return false;
  }
  return !state.display.stopRequested;
}

// Everything before the end step. Leaves by returning, by GoToEndStep or by a RunFailure.
void runSteps(RunState& state, Platform& platform, const RunOptions& options) {
  // The sysop of a socket board never sees the local screen: a line that
  // cannot be opened is told in the log, whatever the run meets next.
  if (options.lineFailure != kOk) {
    logNote(RunFailure(options.lineFailure, RunStep::PortOpening), options.lineFailureHint,
            platform);
  }
  readConfiguration(state, platform, options);
  if (!readCaller(state, platform, options)) return;
  // Other nodes keep out from reading the kept list until this run's list is
  // in both bulletins, so that they rarely need to read it again. The lock
  // is given up before a person is waited for; without it in time the run
  // goes on regardless, its writes checked all the same. A run told to end
  // while it waits does not write over the holder's reading: it leaves its
  // caller for the next writer. What killed runs left behind goes
  // meanwhile; a temporary still being written stays.
  ListTurn turn = platform.files.lockList(state.config.colourBulletinPath, options.listLockLimit);
  if (turn.lockFileFailure != kOk) {
    logNote(RunFailure(turn.lockFileFailure, RunStep::BulletinPass), kLockFileHint, platform);
  }
  ListStore list(state.config, platform.files, platform.waiter, state,
                 pendingEntryFile(state.entry));
  if (turn.givenWay && list.leaveEntryPending()) return;
  auto listLock = std::move(turn.lock);
  platform.files.removeStaleTemporaries({state.config.colourBulletinPath,
                                         state.config.plainBulletinPath,
                                         damagedCopyPath(state.config)});
  std::unique_ptr<PreparedReplacement> plainPrepared;
  const std::unique_ptr<FileVersion> listWritten =
      writeNewList(state, platform, list, &plainPrepared);
  // Left pending: the next writer puts the caller on both bulletins.
  if (!listWritten) return;
  if (showingDue(state)) listLock.reset();
  const bool goesOn = showingGoesOn(state, platform);
  {
    StepScope step(state, RunStep::BulletinPass);
    setUpPass(2, state);
  }
  // Written however the showing ended, so that the plain bulletin never
  // lacks a caller the colour one lists. Once a newer list is in place, its
  // node writes the plain bulletin: this run's, from an older list, would
  // take callers off it.
  writeBulletin(state, platform, list, *listWritten, std::move(plainPrepared));
  listLock.reset();
  if (goesOn) showBulletin(state, platform);
}

// The failure that the exception being handled stands for: memory running
// out is failure 7, a text grown past the room for it 14, and anything else
// (a text operation given a position outside its text) 5.
RunFailure failureBeingHandled() {
  try {
    throw;
  } catch (const RunFailure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return RunFailure(kOutOfMemory);
  } catch (const std::length_error&) {
    return RunFailure(kOutOfStringSpace);
  } catch (...) {
    return RunFailure(kIllegalFunctionCall);
  }
}

// The trap's action, then the closing. An action that cannot finish (memory
// runs out while its message is shown) still leaves the line restored.
void endAfterFailure(const RunFailure& failure, RunState& state, Platform& platform) {
  try {
    handleFailure(failure, state, state.config.dropFilePath, platform);
  } catch (...) {
  }
  closePortIfOpen(state, platform);
}

}  // namespace

// Every way out comes through one of the two closings, and neither throws:
// closePortIfOpen does not, and endAfterFailure takes whatever its action
// throws. So the line is restored and the run returns on every path.
void runCallerList(Platform& platform, const RunOptions& options) noexcept {
  RunState state;
  try {
    try {
      runSteps(state, platform, options);
    } catch (const GoToEndStep&) {
    }
    notePortNotOpened(platform);
    endRun(state, platform);
  } catch (...) {
    endAfterFailure(failureBeingHandled(), state, platform);
  }
}

}  // namespace callroll
