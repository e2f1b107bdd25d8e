#pragma once

// The two screens that end a run before anything is written: a configuration
// that cannot be used, and a drop file that cannot be read. Both go straight
// to the local screen, each line ending with CR LF, and stay there.

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace callroll {

std::string configErrorScreen();
std::string dropFileScreen(std::string_view dropFilePath);

// Clear the local screen and show the screen.
void showConfigError(Platform& platform);
void showDropFileMissing(std::string_view dropFilePath, Platform& platform);

}  // namespace callroll
