#pragma once

// Opening the caller's serial port as the drop file names it, and the
// carrier watch that ends the run once the caller has hung up.

#include <string_view>

#include "bulletin/drop_file.h"  // portNumberOf
#include "display/display_state.h"
#include "platform/platform.h"

namespace callroll {

// The values handed to SerialPort::open for this caller. The speed comes from
// the locked speed when the configuration asks for it; a speed text without
// a number gives 0 (speed and framing left as they are). Throws RunFailure(6)
// when the speed reads as a number outside the 32-bit range.
PortSettings portSettings(const RunConfig& config, const CallerInfo& caller);

// The port set-up at the start of a showing. Port 0 sets localMode and opens
// nothing. Any other port is opened (step 600; whether that worked is not
// examined: a port that did not open reads its carrier as lost), portOpen is
// set, carrier mode 0 is chosen (step 700) and the carrier is checked
// (step 800). Throws GoToEndStep when the carrier is missing, RunFailure(6)
// for a speed out of range (before anything is opened).
void setUpPort(DisplayState& state, Platform& platform);

// Returns while the caller's carrier is present (step 800); throws
// GoToEndStep once it is lost, abandoning whatever the run is doing.
void checkCarrier(StepState& state, Platform& platform);

}  // namespace callroll
