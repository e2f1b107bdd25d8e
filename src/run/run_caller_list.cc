#include "run/run_caller_list.h"

#include <new>
#include <stdexcept>
#include <string>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/drop_file.h"
#include "bulletin/history_reader.h"
#include "core/lenient_number.h"
#include "display/bulletin_display.h"
#include "display/end_run.h"
#include "display/port_setup.h"
#include "failure/trap_dispatch.h"
#include "run/alarm.h"
#include "config/config_reader.h"
#include "run/run_state.h"

namespace callroll {
namespace {

// How long a run waits for the other nodes to finish updating the list.
constexpr std::chrono::seconds kListLockLimit{10};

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

void readConfiguration(RunState& state, Platform& platform) {
  StepScope step(state, RunStep::Configuration);
  state.trapInForce = FailureTrap::ConfigTrap;
  std::string bytes;
  raiseIfFailed(platform.files.readFile(std::string(kConfigFileName), &bytes));
  ConfigLines lines;
  state.config = readConfig(bytes, lines);
  state.history.entries.reserve(static_cast<std::size_t>(state.config.callerCount) + 3);
  readLevelLists(lines, state);
}

void readCaller(RunState& state, Platform& platform) {
  StepScope step(state, RunStep::Caller);
  state.trapInForce = FailureTrap::DropFileTrap;
  std::string bytes;
  raiseIfFailed(platform.files.readFile(state.config.dropFilePath, &bytes));
  state.caller = parseDropFile(bytes);
  if (const int port = portNumberOf(state.caller.portText); port != 0) platform.port.select(port);
  const float level = readNumber(state.caller.levelText);
  if (levelListed(state.config.excludedLevels, level)) {
    state.doNotShow = true;
    throw GoToEndStep{};
  }
  state.doNotShow = levelListed(state.config.hiddenLevels, level);
  state.entry = formatCallerEntry(state.config, state.caller, platform.clock.localTime());
  soundAlarm(state.config.alarm, platform);
}

// The kept entries; a colour bulletin that is missing or damaged starts the list over.
void readKeptList(RunState& state, Platform& platform) {
  StepScope step(state, RunStep::HistoryReset);
  // The starting state, keeping the room made at step 100.
  state.history.entries.clear();
  state.history.newestColour = EntryColour{};
  state.trapInForce = FailureTrap::BulletinTrap;
  try {
    StepScope reading(state, RunStep::Composing);
    readHistory(state.config, platform.files, state.history);
  } catch (const RunFailure& failure) {
    if (!startsListOver(failure.number())) {
      // The list is there but cannot be read now: logged, and both bulletins
      // stay as they are rather than lose every kept caller.
      state.trapInForce = FailureTrap::LogTrap;
      throw;
    }
    state.trapInForce = FailureTrap::None;
    StepScope resetting(state, RunStep::HistoryReset);
    resetBulletins(state.config, platform.files);
  }
}

void setUpPass(int pass, RunState& state) {
  state.variant = pass == 1 ? BulletinVariant::Colour : BulletinVariant::Plain;
  state.bulletinPath =
      pass == 1 ? state.config.colourBulletinPath : state.config.plainBulletinPath;
}

void writeBulletin(RunState& state, Platform& platform) {
  std::string bulletin;
  {
    StepScope composing(state, RunStep::Composing);
    bulletin = composeBulletin(state.variant, state.config, state.history, state.entry,
                               state.listCountText);
  }
  state.trapInForce = FailureTrap::LogTrap;
  StepScope writing(state, RunStep::BulletinPass);
  platform.console.clearScreen();
  raiseIfFailed(platform.files.replaceFile(state.bulletinPath, bulletin));
}

void showAndMaybeStop(RunState& state, Platform& platform) {
  showBulletin(state, platform);
  if (state.display.stopRequested) throw GoToEndStep{};
}

// Everything before the end step. Leaves by returning, by GoToEndStep or by a RunFailure.
void runSteps(RunState& state, Platform& platform) {
  readConfiguration(state, platform);
  readCaller(state, platform);
  // Other nodes keep out from reading the kept list until this run's list is
  // in both bulletins, so that two callers at once are both kept. The lock is
  // given up before a person is waited for; without it in time the run goes
  // on regardless.
  auto listLock = platform.files.lockList(state.config.colourBulletinPath, kListLockLimit);
  readKeptList(state, platform);
  {
    StepScope step(state, RunStep::Composing);
    state.listCountText = listCountText(state.history.entries.size() + 1);
    setUpPass(1, state);
  }
  writeBulletin(state, platform);
  if (showingDue(state)) listLock.reset();
  showAndMaybeStop(state, platform);
  {
    StepScope step(state, RunStep::BulletinPass);
    setUpPass(2, state);
  }
  writeBulletin(state, platform);
  listLock.reset();
  showAndMaybeStop(state, platform);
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
void runCallerList(Platform& platform) noexcept {
  RunState state;
  try {
    try {
      runSteps(state, platform);
    } catch (const GoToEndStep&) {
    }
    endRun(state, platform);
  } catch (...) {
    endAfterFailure(failureBeingHandled(), state, platform);
  }
}

}  // namespace callroll
