// The door's entry: the Linux platform handed to one run, which always exits
// with status 0. With --check (and --dir=PATH) it is the sysop's check of a
// board directory instead: the report on standard output, status 0 when a
// run would succeed and 1 when it would not.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "check/board_check.h"
#include "platform/linux/linux_board_directory.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"
#include "platform/linux/standard_descriptors.h"
#include "run/run_caller_list.h"

namespace {

constexpr int kRunWouldSucceed = 0;
constexpr int kRunWouldFail = 1;
constexpr std::string_view kDirOption = "--dir=";

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int checkBoardDirectory(const std::string& directory) {
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
    writeAll(STDERR_FILENO, "callroll: " + directory + ": " + std::strerror(errno) + "\n");
    return kRunWouldFail;
  }
  callroll::LinuxFileSystem files;
  callroll::LinuxBoardDirectory board;
  const callroll::BoardCheck check = callroll::checkBoard(files, board);
  writeAll(STDOUT_FILENO, check.report);
  return check.runWouldSucceed ? kRunWouldSucceed : kRunWouldFail;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--check") check = true;
    if (argument.starts_with(kDirOption)) directory = argument.substr(kDirOption.size());
  }
  if (check) return checkBoardDirectory(directory);

  callroll::openClosedStandardDescriptors();
  callroll::installSignalHandlers();
  callroll::LinuxPlatform system;
  callroll::runCallerList(system.platform());
  return 0;
}
