#include "failure/failure_report.h"

#include <string>

namespace callroll {
namespace {
constexpr std::chrono::minutes kLongestWait{10};
constexpr std::chrono::milliseconds kPollInterval{100};
}  // namespace

std::string failureReportText(const RunFailure& failure) {
  return "\r\n" + std::string(failureMessage(failure.number())) + " in step " +
         std::to_string(static_cast<int>(failure.step())) + "\r\n";
}

void failureReport(const RunFailure& failure, Platform& platform) {
  Console& console = platform.console;
  console.writeMessage(failureReportText(failure));
  if (!console.interactive()) return;
  console.writeMessage("\r\nHit any key to return to system\r\n");
  platform.waiter.pause(std::chrono::milliseconds(500));
  console.discardTypedAhead();
  const auto deadline = platform.clock.monotonic() + kLongestWait;
  while (console.pollKey().empty() && !console.keyboardEnded() &&
         platform.clock.monotonic() < deadline) {
    platform.waiter.waitForInput(kPollInterval);
  }
  console.writeMessage("\r\n");
}

}  // namespace callroll
