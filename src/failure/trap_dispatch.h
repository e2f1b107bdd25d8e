#pragma once

#include <string_view>

#include "core/run_failure.h"
#include "core/step_state.h"
#include "platform/platform.h"

namespace callroll {

// Hands a failure that ends the run to the trap in force and runs its action:
// the configuration screen, the drop-file screen, the error log, or, with no
// trap in force (or a failure inside the action), the failure report. The
// traps that let the run go on are handled where the run installs them.
// dropFilePath is the drop file the configuration names, for its screen.
// Closing the port is left to the caller.
void handleFailure(RunFailure failure, StepState& state, std::string_view dropFilePath,
                   Platform& platform);

}  // namespace callroll
