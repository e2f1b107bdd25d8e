#pragma once

// The end step, step 900: the way out of every run that a screen message or
// a logged failure does not cut short.

#include "display/display_state.h"
#include "platform/platform.h"

namespace callroll {

// Clears the local screen; with SignOffTrap in force sends the sign-off (a
// blank and a line feed, then a blank) when a bulletin may be shown to this
// caller and the port was opened; then closes the port as closePortIfOpen
// does. Returns when the process may end (with status 0). The sends and the
// closing never fail (platform/serial_port.h); a failure while the screen is
// cleared is left to the trap in force.
void endRun(DisplayState& state, Platform& platform);

// The closing that ends every run, the trap actions' included: installs
// CloseTrap and closes the port when it was opened.
void closePortIfOpen(DisplayState& state, Platform& platform);

}  // namespace callroll
