#pragma once

#include "core/run_failure.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace callroll {

// Hands a failure that ends the run to the trap in force and runs its action:
// the configuration screen, the drop-file screen, the error log, or, with no
// trap in force (or a failure inside the action), the failure report. The
// traps that let the run go on are handled where the run installs them.
// Closing the port is left to the caller.
void handleFailure(RunFailure failure, RunState& state, Platform& platform);

}  // namespace callroll
