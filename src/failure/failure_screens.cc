#include "failure/failure_screens.h"

namespace callroll {
namespace {
constexpr std::string_view kLineEnd = "\r\n";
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

void showConfigError(Platform& platform) {
  platform.console.clearScreen();
  platform.console.writeMessage(configErrorScreen());
}

void showDropFileMissing(std::string_view dropFilePath, Platform& platform) {
  platform.console.clearScreen();
  platform.console.writeMessage(dropFileScreen(dropFilePath));
}

}  // namespace callroll
