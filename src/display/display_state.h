#pragma once

// The part of the run's state that the showing, the port set-up and the end
// step use: what they read of the configuration and the caller, the pass
// under way, and the display session and step state they change. The run's
// own state extends it with what only the run needs (the new entry, the kept
// list and its count).

#include <string>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_info.h"
#include "config/run_config.h"
#include "core/step_state.h"
#include "display/display_session.h"

namespace callroll {

struct DisplayState : StepState {
  RunConfig config;
  CallerInfo caller;
  bool doNotShow = false;
  DisplaySession display;
  BulletinVariant variant = BulletinVariant::Colour;
  std::string bulletinPath;
};

}  // namespace callroll
