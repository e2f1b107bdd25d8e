#pragma once

// The run's shared state, one per run, handed by reference to every step.

#include <exception>
#include <string>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry.h"
#include "bulletin/caller_info.h"
#include "core/run_failure.h"
#include "display/display_session.h"
#include "failure/failure_trap.h"
#include "config/run_config.h"

namespace callroll {

struct RunState {
  RunConfig config;
  CallerInfo caller;
  CallerEntry entry;
  BulletinHistory history;
  bool doNotShow = false;
  DisplaySession display;
  BulletinVariant variant = BulletinVariant::Colour;
  std::string bulletinPath;
  std::string listCountText;
  RunStep currentStep = RunStep::None;
  FailureTrap trapInForce = FailureTrap::None;
};

// Thrown to leave whatever the run is doing for the end step (an excluded
// caller, a lost carrier, a stop at a page prompt). Caught by the run only.
struct GoToEndStep {};

// Makes step the current step for the life of the scope. The step before it
// applies again when the scope ends normally; when a failure unwinds it, the
// innermost step stays current so that the trap sees where the failure arose.
class StepScope {
 public:
  StepScope(RunState& state, RunStep step)
      : state_(state), outer_(state.currentStep), unwinding_(std::uncaught_exceptions()) {
    state_.currentStep = step;
  }
  ~StepScope() {
    if (std::uncaught_exceptions() == unwinding_) state_.currentStep = outer_;
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  RunState& state_;
  RunStep outer_;
  int unwinding_;
};

}  // namespace callroll
