#pragma once

#include "platform/platform.h"
#include "run/run_options.h"

namespace callroll {

// One run of the door, from reading "callroll.cfg" to the end step. Every
// way it ends, whatever was thrown, restores the line and returns here; the
// process then exits with status 0.
void runCallerList(Platform& platform, const RunOptions& options = {}) noexcept;

}  // namespace callroll
