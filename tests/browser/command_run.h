#pragma once

// Running a program with arguments, its two output streams captured.

#include <chrono>
#include <string>
#include <vector>

namespace callroll::testkit {

struct CommandResult {
  int exitStatus = -1;  // -1 when it did not exit by itself within the limit
  std::string output;   // standard output
  std::string errors;   // standard error
};

// Runs argv[0] (looked up on PATH when it holds no slash) with standard
// input from /dev/null, in a process group of its own; kills the group
// after limit.
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::seconds limit = std::chrono::seconds(20));

// The program the tests view with: $CALLROLL_VIEW_BINARY, set by the build.
std::string viewerPath();

// The full path of the first of names found on PATH, or empty.
std::string findOnPath(const std::vector<std::string>& names);

}  // namespace callroll::testkit
