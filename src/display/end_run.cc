#include "display/end_run.h"

namespace callroll {

namespace {

// Only a remote caller who may be shown bulletins gets the sign-off; the port
// is opened for remote callers alone.
bool signOffDue(const DisplayState& state) {
  return state.config.showToCaller && !state.doNotShow && state.display.portOpen;
}

void sendSignOff(DisplayState& state, Platform& platform) {
  state.trapInForce = FailureTrap::SignOffTrap;
  if (!signOffDue(state)) return;
  try {
    platform.port.sendText(" \n");
    platform.port.sendText(" ");
  } catch (const RunFailure&) {
    // SignOffTrap: the rest of the sign-off is skipped, the port still closed.
    state.trapInForce = FailureTrap::None;
  }
}

}  // namespace

void endRun(DisplayState& state, Platform& platform) {
  StepScope step(state, RunStep::Ending);
  platform.console.clearScreen();
  sendSignOff(state, platform);
  closePortIfOpen(state, platform);
}

void closePortIfOpen(DisplayState& state, Platform& platform) {
  state.trapInForce = FailureTrap::CloseTrap;
  if (!state.display.portOpen) return;
  try {
    platform.port.close();
  } catch (const RunFailure&) {
    // CloseTrap: the run ends here, without a message.
    state.trapInForce = FailureTrap::None;
  }
}

}  // namespace callroll
