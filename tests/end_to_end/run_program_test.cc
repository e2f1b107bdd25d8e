// The built program, run in temporary board directories as a board runs it.

#include <gtest/gtest.h>

#include "support/board_files.h"
#include "support/child_process.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using testkit::CapturedOutput;
using testkit::ChildProcess;
using testkit::ChildSetup;
using testkit::configFile;
using testkit::dropFile;
using testkit::runProgram;
using testkit::ScopedTempDir;

constexpr std::string_view kClear = "\x1b[H\x1b[2J";

TEST(RunProgram, AShortConfigurationShowsTheConfigurationScreen) {
  ScopedTempDir board;
  const std::string full = configFile();
  board.write("callroll.cfg", full.substr(0, full.rfind("N\r\n")));
  const auto result = runProgram(board.path());
  EXPECT_EQ(0, result.exitStatus);
  const std::string rule = std::string(41, '-') + "\r\n";
  EXPECT_EQ(std::string(kClear) + rule + "Something is WRONG with  CALLROLL.CFG.   \r\n" +
                "It is either missing from the Directory  \r\n" +
                "Or it is not configured correctly .......\r\n" + rule,
            result.output);
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

TEST(RunProgram, AMissingDropFileShowsItsScreenWithThePath) {
  ScopedTempDir board;
  board.write("callroll.cfg", configFile({{2, "node1/DOOR.SYS"}}));
  const auto result = runProgram(board.path());
  EXPECT_EQ(0, result.exitStatus);
  const std::string rule = std::string(48, '-') + "\r\n";
  EXPECT_EQ(
      std::string(kClear) + rule + " CALLROLL reports it Cannot find node1/DOOR.SYS\r\n" + rule,
      result.output);
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

// A board that sends the door's screen to /dev/null or a log file still
// learns why nothing happened: one line on standard error, which boards
// keep. Standard error that is the screen's own file gets no second copy.
TEST(RunProgram, AScreenThatIsNoTerminalIsAlsoOneLineOnStandardError) {
  struct Row {
    const char* what;
    testkit::LineChanges config;
    bool withDropFile;
    std::string line;
  } const rows[] = {
      {"no drop file",
       {{2, "node1/DOOR.SYS"}},
       false,
       "callroll: cannot find the drop file node1/DOOR.SYS\n"},
      {"caller count 0",
       {{6, "0"}},
       true,
       "callroll: callroll.cfg is not configured correctly (callroll --check tells why)\n"},
      {"plain bulletin over the configuration",
       {{3, "callroll.cfg"}},
       true,
       "callroll: callroll.cfg is not configured correctly (callroll --check tells why)\n"},
  };
  for (const Row& row : rows) {
    ScopedTempDir board;
    board.write("callroll.cfg", configFile(row.config));
    if (row.withDropFile) board.write("DOOR.SYS", dropFile());
    CapturedOutput screen;
    CapturedOutput errors;
    ChildProcess run(ChildSetup(board.path()).output(screen.fd()).errors(errors.fd()));
    EXPECT_EQ(0, run.waitForExit()) << row.what;
    EXPECT_TRUE(screen.text().starts_with(kClear)) << row.what;
    EXPECT_EQ(row.line, errors.text()) << row.what;
    CapturedOutput both;
    ChildProcess together(ChildSetup(board.path()).output(both.fd()).errors(both.fd()));
    EXPECT_EQ(0, together.waitForExit()) << row.what;
    EXPECT_EQ(screen.text(), both.text()) << row.what;
  }
  ScopedTempDir empty;
  CapturedOutput screen;
  CapturedOutput errors;
  ChildProcess run(ChildSetup(empty.path()).output(screen.fd()).errors(errors.fd()));
  EXPECT_EQ(0, run.waitForExit());
  EXPECT_EQ("callroll: callroll.cfg is missing from the directory\n", errors.text());
}

TEST(RunProgram, CallAfterCallTheListGrows) {
  ScopedTempDir board;
  board.write("callroll.cfg", configFile({{13, "N"}}, "\n"));
  const char* names[] = {"ALICE BAKER", "BOB CARTER", "CAROL DAY"};
  for (const char* name : names) {
    board.write("DOOR.SYS", dropFile({{10, name}}, "\n"));
    const auto result = runProgram(board.path());
    EXPECT_EQ(0, result.exitStatus) << name;
  }
  const std::string colour = board.read("CALLERS.ANS");
  const std::string plain = board.read("CALLERS.ASC");
  for (const std::string& bulletin : {colour, plain}) {
    EXPECT_NE(std::string::npos,
              bulletin.find("These are the last 3 Callers to visit  Example Board"));
    EXPECT_LT(bulletin.find("CAROL DAY"), bulletin.find("BOB CARTER"));
    EXPECT_LT(bulletin.find("BOB CARTER"), bulletin.find("ALICE BAKER"));
  }
  EXPECT_NE(std::string::npos, colour.find("\x1b[1;37mCAROL DAY"));
  EXPECT_NE(std::string::npos, colour.find("\x1b[1;36mBOB CARTER"));
  EXPECT_NE(std::string::npos, colour.find("\x1b[1;35mALICE BAKER"));
  EXPECT_EQ(std::string::npos, plain.find('\x1b'));
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

}  // namespace
}  // namespace callroll
