#pragma once

// Where the run stands: the step of the operation under way and the failure
// trap in force, with the two ways of leaving an operation early. The run
// owns one; the showing, the end step and the trap dispatch move it along.

#include <exception>

#include "core/run_failure.h"

namespace callroll {

// The failure traps, in the order in which the run installs them.
enum class FailureTrap {
  None,
  ConfigTrap,
  ExcludedListTrap,
  HiddenListTrap,
  DropFileTrap,
  BulletinTrap,
  LogTrap,
  SignOffTrap,
  CloseTrap,
};

struct StepState {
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
  StepScope(StepState& state, RunStep step)
      : state_(state), outer_(state.currentStep), unwinding_(std::uncaught_exceptions()) {
    state_.currentStep = step;
  }
  ~StepScope() {
    if (std::uncaught_exceptions() == unwinding_) state_.currentStep = outer_;
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  StepState& state_;
  RunStep outer_;
  int unwinding_;
};

}  // namespace callroll
