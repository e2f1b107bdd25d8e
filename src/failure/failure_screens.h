#pragma once

// The two screens that end a run before anything is written: a configuration
// that cannot be used, and a drop file that cannot be read. Both go straight
// to the local screen, each line ending with CR LF, and stay there. Where
// the file was there but could not be read (no descriptor left, access
// refused), the failure report's line follows the screen: the screen alone
// would send the sysop to mend a good file. Each is also told as one line
// to the board's log where the screen is no terminal (Console::tellBoard).

#include <string>
#include <string_view>

#include "core/run_failure.h"
#include "platform/platform.h"

namespace callroll {

std::string configErrorScreen();
std::string dropFileScreen(std::string_view dropFilePath);

// The screens as one line for the board's log, by what failed:
// "callroll: callroll.cfg is missing from the directory".
std::string configErrorLine(const RunFailure& failure);
std::string dropFileLine(std::string_view dropFilePath, const RunFailure& failure);

// Clear the local screen and show the screen, with the cause where it is
// not the file's absence or content, and tell the board.
void showConfigError(const RunFailure& failure, Platform& platform);
void showDropFileMissing(std::string_view dropFilePath, const RunFailure& failure,
                         Platform& platform);

}  // namespace callroll
