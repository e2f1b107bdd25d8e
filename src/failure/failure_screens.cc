#include "failure/failure_screens.h"

#include "failure/failure_report.h"

namespace callroll {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool fileAbsent(int number) { return number == kFileNotFound || number == kPathNotFound; }

// What reading the configuration raises for its content: too few lines, a
// value no run can use, a number too large.
bool badContent(int number) {
  return number == kInputPastEndOfFile || number == kIllegalFunctionCall || number == kOverflow;
}

std::string causeText(const RunFailure& failure) {
  return std::string(failureMessage(failure.number())) + " (error " +
         std::to_string(failure.number()) + ")";
}

}  // namespace

std::string configErrorScreen() {
  const std::string rule(41, '-');
  std::string screen;
  for (std::string_view line :
       {std::string_view(rule), std::string_view("Something is WRONG with  CALLROLL.CFG.   "),
        std::string_view("It is either missing from the Directory  "),
        std::string_view("Or it is not configured correctly ......."), std::string_view(rule)}) {
    screen.append(line).append(kLineEnd);
  }
  return screen;
}

std::string dropFileScreen(std::string_view dropFilePath) {
  const std::string rule(48, '-');
  std::string screen = rule;
  screen.append(kLineEnd).append(" CALLROLL reports it Cannot find ").append(dropFilePath);
  screen.append(kLineEnd).append(rule).append(kLineEnd);
  return screen;
}

std::string configErrorLine(const RunFailure& failure) {
  if (fileAbsent(failure.number())) return "callroll: callroll.cfg is missing from the directory";
  if (badContent(failure.number())) {
    return "callroll: callroll.cfg is not configured correctly (callroll --check tells why)";
  }
  return "callroll: callroll.cfg cannot be read: " + causeText(failure);
}

std::string dropFileLine(std::string_view dropFilePath, const RunFailure& failure) {
  if (fileAbsent(failure.number())) {
    return "callroll: cannot find the drop file " + std::string(dropFilePath);
  }
  return "callroll: cannot use the drop file " + std::string(dropFilePath) + ": " +
         causeText(failure);
}

void showConfigError(const RunFailure& failure, Platform& platform) {
  platform.console.clearScreen();
  platform.console.writeMessage(configErrorScreen());
  if (!fileAbsent(failure.number()) && !badContent(failure.number())) {
    platform.console.writeMessage(failureReportText(failure));
  }
  platform.console.tellBoard(configErrorLine(failure));
}

void showDropFileMissing(std::string_view dropFilePath, const RunFailure& failure,
                         Platform& platform) {
  platform.console.clearScreen();
  platform.console.writeMessage(dropFileScreen(dropFilePath));
  if (!fileAbsent(failure.number())) platform.console.writeMessage(failureReportText(failure));
  platform.console.tellBoard(dropFileLine(dropFilePath, failure));
}

}  // namespace callroll
