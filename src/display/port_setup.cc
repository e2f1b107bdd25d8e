#include "display/port_setup.h"

#include "core/lenient_number.h"

namespace callroll {

PortSettings portSettings(const RunConfig& config, const CallerInfo& caller) {
  // Only the exact upper-case "7E" means seven data bits, even parity.
  const bool sevenEven = caller.graphicsText == "7E";
  const std::string& speedText = config.useLockedSpeed ? caller.lockedSpeedText : caller.speedText;
  PortSettings settings;
  settings.portNumber = static_cast<std::int16_t>(portNumberOf(caller.portText));
  settings.interruptWord = 0;
  settings.dataBits = sevenEven ? 7 : 8;
  settings.parityCode = sevenEven ? 2 : 0;
  settings.speed = roundToInt32(readNumber(speedText));
  settings.handshakeCode = 0;
  settings.driverSelection = config.useFossil ? 1 : 0;
  return settings;
}

namespace {

// Opens the caller's port; false for a caller at the console, for whom no
// port is ever opened.
bool openPort(DisplayState& state, Platform& platform) {
  StepScope step(state, RunStep::PortOpening);
  if (portNumberOf(state.caller.portText) == 0) {
    state.display.localMode = true;
    return false;
  }
  PortSettings settings = portSettings(state.config, state.caller);
  platform.port.open(settings);
  state.display.portOpen = true;
  return true;
}

void chooseWaitingSends(DisplayState& state, Platform& platform) {
  StepScope step(state, RunStep::CarrierMode);
  // Sends wait for the port whatever the carrier, until the first wait for a
  // key chooses mode 2.
  platform.port.setCarrierMode(0);
}

}  // namespace

void setUpPort(DisplayState& state, Platform& platform) {
  if (!openPort(state, platform)) return;
  chooseWaitingSends(state, platform);
  checkCarrier(state, platform);
}

void checkCarrier(StepState& state, Platform& platform) {
  StepScope step(state, RunStep::CarrierCheck);
  if (platform.port.carrierLost()) throw GoToEndStep{};
}

}  // namespace callroll
