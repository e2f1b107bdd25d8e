#include "failure/trap_dispatch.h"

#include "failure/error_log.h"
#include "failure/failure_report.h"
#include "failure/failure_screens.h"

namespace callroll {

void handleFailure(RunFailure failure, StepState& state, std::string_view dropFilePath,
                   Platform& platform) {
  failure.stampStep(state.currentStep);
  const FailureTrap trap = state.trapInForce;
  state.trapInForce = FailureTrap::None;
  try {
    switch (trap) {
      case FailureTrap::ConfigTrap:
        showConfigError(failure, platform);
        return;
      case FailureTrap::DropFileTrap:
        showDropFileMissing(dropFilePath, failure, platform);
        return;
      case FailureTrap::LogTrap:
        logFailure(failure, platform);
        return;
      case FailureTrap::SignOffTrap:
      case FailureTrap::CloseTrap:
        return;
      default:
        failureReport(failure, platform);
        return;
    }
  } catch (const RunFailure& inAction) {
    failureReport(inAction, platform);
  }
}

}  // namespace callroll
