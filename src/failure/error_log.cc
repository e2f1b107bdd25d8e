#include "failure/error_log.h"

#include "core/text.h"

namespace callroll {
namespace {

std::string_view hintFor(RunStep step) {
  switch (step) {
    case RunStep::BulletinPass:
      return "(Possibly in use on other Node ?)";
    case RunStep::CarrierMode:
      return "(Could not open Modem)";
    default:
      return "";
  }
}

}  // namespace

std::string logLine(const RunFailure& failure) {
  if (!failure.cause().empty()) return logLine(failure, "(" + failure.cause() + ")");
  return logLine(failure, hintFor(failure.step()));
}

std::string logLine(const RunFailure& failure, std::string_view hint) {
  return "Error " + numberText(failure.number()) + "at line #" +
         numberText(static_cast<long>(failure.step())) + "  ->" + std::string(hint);
}

void logFailure(const RunFailure& failure, Platform& platform) {
  const std::string line = logLine(failure);
  // A result other than 0 is the error number of the append; it replaces the failure being logged.
  if (int logFailed = platform.files.appendLogLine(std::string(kErrorLogPath), line + "\r\n")) {
    throw RunFailure(logFailed, RunStep::Ending);
  }
  platform.console.writeMessage(line + "\r\n");
}

void logNote(const RunFailure& failure, std::string_view hint, Platform& platform) noexcept {
  try {
    const std::string line = logLine(failure, hint) + "\r\n";
    if (platform.files.appendLogLine(std::string(kErrorLogPath), line) == kOk) {
      platform.console.writeMessage(line);
    }
  } catch (...) {
    // Memory ran out making the line, or the screen could not take it: the
    // note is lost, and the run goes on without it.
  }
}

}  // namespace callroll

namespace callroll {

void notePortNotOpened(Platform& platform) noexcept {
  try {
    const PortOpenFailure failure = platform.port.openFailure();
    if (failure.number == kOk) return;
    logNote(RunFailure(failure.number, RunStep::PortOpening),
            "(Could not open " + failure.device + ": " + failure.reason + ")", platform);
  } catch (...) {
    // Memory ran out making the note: it is lost, and the run goes on.
  }
}

}  // namespace callroll
