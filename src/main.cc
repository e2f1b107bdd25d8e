// The door's entry: the command line read, then the Linux platform handed to
// one run. A run always exits with status 0; --help and --version exit 0 at
// once (1 when their text cannot be written) and a usage error exits 2,
// before any file is touched. --check is the
// sysop's check of a board directory instead of a run: the report on
// standard output, status 0 when a run would succeed and 1 when it would not.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/board_check.h"
#include "platform/linux/caller_line.h"
#include "platform/linux/door32_file.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/linux_board_directory.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"
#include "platform/linux/standard_descriptors.h"
#include "run/command_line.h"
#include "run/run_caller_list.h"

namespace {

// Text for the sysop on standard output or standard error; false when it
// could not all be written (a full disk, a closed pipe).
bool print(int fd, std::string_view text) { return callroll::writeAll(fd, text) == 0; }

constexpr int kRunWouldSucceed = 0;
constexpr int kRunWouldFail = 1;

int checkBoardDirectory(const callroll::CommandLine& command) {
  const std::optional<std::string>& directory = command.checkDirectory;
  if (directory && ::chdir(directory->c_str()) != 0) {
    print(STDERR_FILENO, "callroll: " + *directory + ": " + std::strerror(errno) + "\n");
    return kRunWouldFail;
  }
  callroll::LinuxFileSystem files;
  callroll::LinuxBoardDirectory board;
  const callroll::BoardCheck check = callroll::checkBoard(
      files, board, {command.dropPath, command.socketDescriptor, command.door32Path});
  return print(STDOUT_FILENO, check.report) && check.runWouldSucceed ? kRunWouldSucceed
                                                                     : kRunWouldFail;
}

callroll::CallerLine namedLine(const callroll::CommandLine& command) {
  if (command.socketDescriptor) {
    return {callroll::CallerLine::Kind::Socket, *command.socketDescriptor};
  }
  if (command.door32Path) return callroll::readDoor32File(*command.door32Path);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using callroll::CommandLine;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command = callroll::parseCommandLine(arguments);
  switch (command.action) {
    case CommandLine::Action::Help:
      return print(STDOUT_FILENO, callroll::usageText()) ? 0 : 1;
    case CommandLine::Action::Version:
      return print(STDOUT_FILENO, callroll::versionText()) ? 0 : 1;
    case CommandLine::Action::Usage:
      print(STDERR_FILENO, "callroll: " + command.error + "\n" + callroll::usageText());
      return 2;
    case CommandLine::Action::Check:
      return checkBoardDirectory(command);
    case CommandLine::Action::Run:
      break;
  }
  callroll::openClosedStandardDescriptors();
  callroll::installSignalHandlers();
  callroll::LinuxPlatform system(namedLine(command));
  callroll::runCallerList(system.platform());
  return 0;
}
