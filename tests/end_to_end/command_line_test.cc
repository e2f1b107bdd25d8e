// The door's options as a sysop meets them: --help and --version answer on
// standard output and exit 0 (1 when that output cannot be written), a wrong
// option is told on standard error with the usage and a board directory
// that cannot be entered in one line, both exit 2, and none of them reads
// or writes a board file; --dir and --drop run a node from anywhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/bulletin_check.h"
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
      {{"--dir="}, 2, "", "callroll: bad value '' for '--dir='\nUsage: "},
      {{"--drop="}, 2, "", "callroll: bad value '' for '--drop='\nUsage: "},
      // A board that hands out a node past the directories made: one line, no usage.
      {{"--dir=node9"},
       2,
       "",
       "callroll: cannot enter the board directory node9: there is no such directory\n"},
      {{"--dir=DOOR.SYS", "--socket=3"},
       2,
       "",
       "callroll: cannot enter the board directory DOOR.SYS: it is not a directory\n"},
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
    // A message without the usage is the whole of standard error.
    if (!errorStart.empty() && errorStart.find("Usage") == std::string::npos) {
      EXPECT_EQ(errorStart, errors.text()) << arguments.front();
    }
    EXPECT_EQ(errorStart.empty(), errors.text().empty()) << arguments.front();
    EXPECT_EQ(before, board.names()) << arguments.front();
  }
}

// A board's door entry calls the door from wherever the board runs, naming
// the node's directory and the drop file it wrote for the call: the node's
// bulletins get the caller of that drop file, and the board's own working
// directory is left as it was. A relative --drop is found from the node's
// directory, as configuration line 2 is.
TEST(CommandLineRun, DirAndDropRunTheNodeFromAnotherDirectory) {
  ScopedTempDir board;
  const std::string node = board.file("node1");
  const std::string temp = board.file("temp1");
  ASSERT_EQ(0, ::mkdir(node.c_str(), 0755));
  ASSERT_EQ(0, ::mkdir(temp.c_str(), 0755));
  ScopedTempDir elsewhere;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string caller;
  } cases[] = {
      {"an absolute drop file", {"--dir=" + node, "--drop=" + temp + "/DOOR.SYS"}, "CAROL DAY"},
      {"a drop file beside the node", {"--drop", "../temp1/DOOR.SYS", "--dir", node}, "CAROL DAY"},
      {"the configured drop file", {"--dir=" + node}, "ALICE BAKER"},
  };
  for (const auto& [name, arguments, caller] : cases) {
    writeNode(node, {{13, "N"}}, {{10, "ALICE BAKER"}});
    writeNode(temp, {}, {{10, "CAROL DAY"}});
    for (const char* bulletin : {"node1/CALLERS.ANS", "node1/CALLERS.ASC"}) {
      ::unlink(board.file(bulletin).c_str());
    }
    ChildProcess run(ChildSetup(elsewhere.path()).withArguments(arguments));
    EXPECT_EQ(0, run.waitForExit()) << name;
    EXPECT_EQ(std::vector<std::string>{caller},
              listedNames(board.read("node1/CALLERS.ANS"), BulletinVariant::Colour))
        << name;
    EXPECT_EQ(std::vector<std::string>{caller},
              listedNames(board.read("node1/CALLERS.ASC"), BulletinVariant::Plain))
        << name;
    EXPECT_TRUE(elsewhere.names().empty()) << name;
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
