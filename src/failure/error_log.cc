/*
 * Turns a failure into one line of text and delivers it to the log file first and the local screen
 * second, adding the CR LF that logLine leaves off.
 */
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
  return "Error " + numberText(failure.number()) + "at line #" +
         numberText(static_cast<long>(failure.step())) + "  ->" +
         std::string(hintFor(failure.step()));
}

void logFailure(const RunFailure& failure, Platform& platform) {
  const std::string line = logLine(failure);
  // A result other than 0 is the error number of the append; it replaces the failure being logged.
  if (int logFailed = platform.files.appendLogLine(std::string(kErrorLogPath), line + "\r\n")) {
    throw RunFailure(logFailed, RunStep::Ending);
  }
  platform.console.writeMessage(line + "\r\n");
}

}  // namespace callroll
