#pragma once

// How failures travel. An operation that fails throws a RunFailure carrying
// its failure number; it goes no further. The run catches it in one place,
// stamps it with the step of the innermost operation under way (see
// StepScope in core/step_state.h) and hands it to the trap in force. The
// platform layer never throws: it answers with failure numbers, which the
// run's code turns into a RunFailure with raiseIfFailed.

#include <string>
#include <string_view>
#include <utility>

namespace callroll {

// The step numbers of the run; each operation belongs to exactly one.
enum class RunStep : int {
  None = 0,
  Configuration = 100,
  Caller = 200,
  HistoryReset = 300,
  Composing = 400,
  BulletinPass = 500,  // a bulletin written, with the showing decision, waits and clears around it
  PortOpening = 600,
  CarrierMode = 700,
  CarrierCheck = 800,
  Ending = 900,
};

// The failure numbers that the run's operations raise.
enum FailureNumber : int {
  kOk = 0,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message text of a failure number, as the untrapped-failure report shows it.
std::string_view failureMessage(int number);

class RunFailure {
 public:
  explicit RunFailure(int number, RunStep step = RunStep::None) : number_(number), step_(step) {}
  // A failure whose log line says what caused it, in place of its step's hint.
  RunFailure(int number, std::string cause) : number_(number), cause_(std::move(cause)) {}

  [[nodiscard]] int number() const { return number_; }
  RunStep step() const { return step_; }
  // Empty, or what the log line tells as the cause.
  const std::string& cause() const { return cause_; }
  // The run stamps the step when the failure reaches it, unless the failure already has one.
  void stampStep(RunStep step) {
    if (step_ == RunStep::None) step_ = step;
  }

 private:
  int number_;
  RunStep step_ = RunStep::None;
  std::string cause_;
};

// Throws a RunFailure for a platform answer that is not kOk.
inline void raiseIfFailed(int failureNumber) {
  if (failureNumber != kOk) throw RunFailure(failureNumber);
}

}  // namespace callroll
