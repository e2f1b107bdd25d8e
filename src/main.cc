// The door's entry: the command line read, then the Linux platform handed to
// one run. A run always exits with status 0; --help and --version exit 0 at
// once (1 when their text cannot be written), and a usage error exits 2
// with the usage before any file is touched; a run whose --dir cannot be
// entered exits 2 too, told in one line on standard error and in the
// system log. --check is the sysop's check of a board directory instead of
// a run: the report on standard output, status 0 when a run would succeed
// and 1 when it would not (a --dir that cannot be entered among them).

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/board_check.h"
#include "failure/error_log.h"
#include "platform/linux/board_directory_entry.h"
#include "platform/linux/door32_file.h"
#include "platform/linux/line/board_connection.h"
#include "platform/linux/line/caller_line.h"
#include "platform/linux/linux_board_directory.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/standard_descriptors.h"
#include "platform/linux/storage/linux_file_system.h"
#include "platform/linux/system_log.h"
#include "run/command_line.h"
#include "run/run_caller_list.h"

namespace {

// Text for the sysop on standard output or standard error; false when it
// could not all be written (a full disk, a closed pipe).
bool print(int fd, std::string_view text) { return callroll::writeAll(fd, text) == 0; }

constexpr int kRunWouldSucceed = 0;
constexpr int kRunWouldFail = 1;

constexpr int kUsageError = 2;

// Enters the board directory --dir names, if any; false, with the reason
// told on standard error and, for a run, in the system log, since many
// boards keep nothing of a door but its exit status.
bool enterBoardDirectory(const std::optional<std::string>& directory, bool forARun) {
  if (!directory) return true;
  const std::string problem = callroll::enterDirectory(*directory);
  if (problem.empty()) return true;
  print(STDERR_FILENO, "callroll: " + problem + "\n");
  if (forARun) callroll::writeSystemLog(problem);
  return false;
}

int checkBoardDirectory(const callroll::CommandLine& command) {
  if (!enterBoardDirectory(command.boardDirectory, false)) return kRunWouldFail;
  callroll::LinuxFileSystem files;
  callroll::LinuxBoardDirectory board;
  const callroll::BoardCheck check = callroll::checkBoard(
      files, board,
      {command.dropPath, command.socketDescriptor, command.door32Path,
       command.connectTarget ? std::optional<int>(command.connectTarget->port) : std::nullopt,
       command.useHandle});
  return print(STDOUT_FILENO, check.report) && check.runWouldSucceed ? kRunWouldSucceed
                                                                     : kRunWouldFail;
}

// The caller's line the command line names, and the note the run logs when
// it cannot be used; found before the run opens any file of its own. --socket
// names the line even beside --connect and --door32, whose DOOR32.SYS then
// tells only who the caller is.
struct NamedLine {
  callroll::CallerLine line;
  int failure = callroll::kOk;
  std::string_view hint;
};

NamedLine namedLine(const callroll::CommandLine& command) {
  using callroll::CallerLine;
  if (command.socketDescriptor) {
    return {{CallerLine::Kind::Socket, *command.socketDescriptor}, callroll::kOk, {}};
  }
  if (command.connectTarget) {
    const callroll::BoardConnection connection =
        callroll::connectToBoard(command.connectTarget->host, command.connectTarget->port);
    return {connection.line, connection.failure, callroll::kConnectHint};
  }
  if (!command.door32Path) return {};
  const callroll::Door32Line door32 = callroll::usableDoor32Line(*command.door32Path);
  if (door32.localSocket >= 0) {
    return {door32.line, callroll::kIllegalFunctionCall, callroll::kDoor32LocalSocketHint};
  }
  return {door32.line, door32.failure, callroll::kDoor32Hint};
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
      return kUsageError;
    case CommandLine::Action::Check:
      return checkBoardDirectory(command);
    case CommandLine::Action::Run:
      break;
  }
  if (!enterBoardDirectory(command.boardDirectory, true)) return kUsageError;
  callroll::openClosedStandardDescriptors();
  callroll::installSignalHandlers();
  const NamedLine line = namedLine(command);
  callroll::RunOptions options{
      .dropPath = command.dropPath,
      .door32Path = command.door32Path,
      .lineFailure = line.failure,
      .lineFailureHint = line.hint,
      .lineNamed = command.socketDescriptor.has_value() || command.connectTarget.has_value(),
      .useHandle = command.useHandle};
  if (command.lockWait) options.listLockLimit = *command.lockWait;
  callroll::LinuxPlatform system(line.line, options.listLockLimit * 2 / 3);
  callroll::runCallerList(system.platform(), options);
  return 0;
}
