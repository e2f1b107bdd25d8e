// The door's options as a sysop meets them: --help and --version answer on
// standard output and exit 0 (1 when that output cannot be written), a wrong
// option is told on standard error with the usage and exits 2, and none of
// them reads or writes a board file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;

TEST(CommandLineRun, HelpVersionAndBadOptionsAnswerWithoutTouchingTheBoard) {
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string outputStart;  // standard output begins so; empty: nothing
    std::string errorStart;   // standard error begins so; empty: nothing
  } cases[] = {
      {{"--help"}, 0, "Usage: callroll [OPTION]...\n", ""},
      {{"-h"}, 0, "Usage: callroll [OPTION]...\n", ""},
      {{"--version"}, 0, "callroll " CALLROLL_EXPECTED_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "callroll: unknown option '--bogus'\nUsage: callroll [OPTION]...\n"},
      {{"--socket=x"}, 2, "", "callroll: bad value 'x' for '--socket=x'\nUsage: "},
      {{"-s"}, 2, "", "callroll: option '-s' needs a value\nUsage: "},
      {{"DOOR.SYS"}, 2, "", "callroll: unexpected argument 'DOOR.SYS'\nUsage: "},
  };
  for (const auto& [arguments, exitStatus, outputStart, errorStart] : cases) {
    ScopedTempDir board;
    writeNode(board.path(), {}, {{1, "COM1:"}});
    const auto before = board.names();
    CapturedOutput output;
    CapturedOutput errors;
    ChildProcess run(
        ChildSetup(board.path()).output(output.fd()).errors(errors.fd()).withArguments(arguments));
    EXPECT_EQ(exitStatus, run.waitForExit()) << arguments.front();
    EXPECT_TRUE(output.text().starts_with(outputStart))
        << arguments.front() << ": " << output.text();
    EXPECT_EQ(outputStart.empty(), output.text().empty()) << arguments.front();
    EXPECT_TRUE(errors.text().starts_with(errorStart))
        << arguments.front() << ": " << errors.text();
    EXPECT_EQ(errorStart.empty(), errors.text().empty()) << arguments.front();
    EXPECT_EQ(before, board.names()) << arguments.front();
  }
}

TEST(CommandLineRun, HelpAndVersionThatCannotBeWrittenExitOne) {
  for (const std::string option : {"--help", "--version"}) {
    ScopedTempDir board;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_LE(0, full);
    ChildProcess run(ChildSetup(board.path()).output(full).withArguments({option}));
    EXPECT_EQ(1, run.waitForExit()) << option;
    ::close(full);
  }
}

}  // namespace
}  // namespace callroll
