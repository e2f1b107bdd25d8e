#pragma once

// Running the built program in a board directory, as a board runs a door.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace callroll::testkit {

// The program under test: $CALLROLL_BINARY, set by the build.
std::string programPath();

struct ProgramResult {
  int exitStatus = -1;  // -1 when it did not exit by itself
  std::string output;   // everything written to standard output
};

// Runs the program in directory with standard input from /dev/null and
// standard output captured; kills it after limit.
ProgramResult runProgram(const std::string& directory,
                         std::chrono::seconds limit = std::chrono::seconds(20));

// The same with command-line arguments and environment variables set for it
// (NAME, value), as a sysop runs a tool of the door.
using EnvironmentSettings = std::vector<std::pair<std::string, std::string>>;
ProgramResult runProgram(const std::string& directory, const std::vector<std::string>& arguments,
                         const EnvironmentSettings& environment,
                         std::chrono::seconds limit = std::chrono::seconds(20));

// setpriv's path, or empty where it is missing.
std::string setprivPath();

// runProgram as the user and group numbered user, without supplementary
// groups, through setpriv, as a board runs its doors as an ordinary user.
// It needs root and setpriv.
ProgramResult runProgramAs(unsigned user, const std::string& directory,
                           const std::vector<std::string>& arguments = {});

}  // namespace callroll::testkit
