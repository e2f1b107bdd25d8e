#include "failure/failure_report.h"

#include <string>

#include "platform/key_wait.h"

namespace callroll {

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
  // However it ends (a key, the keyboard gone, a signal, ten minutes), the run goes on to its end.
  (void)waitForKey(platform.waiter, platform.clock, {}, [&] { return lookAtKeyboard(console); });
  console.writeMessage("\r\n");
}

}  // namespace callroll
