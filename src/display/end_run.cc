#include "display/end_run.h"

namespace callroll {

namespace {

// Only a remote caller who may be shown bulletins gets the sign-off; the port
// is opened for remote callers alone.
bool signOffDue(const DisplayState& state) {
  return state.config.showToCaller && !state.doNotShow && state.display.portOpen;
}

}  // namespace

void endRun(DisplayState& state, Platform& platform) {
  StepScope step(state, RunStep::Ending);
  platform.console.clearScreen();
  state.trapInForce = FailureTrap::SignOffTrap;
  if (signOffDue(state)) {
    platform.port.sendText(" \n");
    platform.port.sendText(" ");
  }
  closePortIfOpen(state, platform);
}

void closePortIfOpen(DisplayState& state, Platform& platform) {
  state.trapInForce = FailureTrap::CloseTrap;
  if (state.display.portOpen) platform.port.close();
}

}  // namespace callroll
