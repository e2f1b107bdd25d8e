#pragma once

// The run's shared state, one per run, handed by reference to every step.
// What the showing and the end step use of it is DisplayState; the failure
// traps see only its StepState.

#include <string>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry.h"
#include "display/display_state.h"

namespace callroll {

struct RunState : DisplayState {
  CallerEntry entry;
  BulletinHistory history;
  std::string listCountText;
};

}  // namespace callroll
