// The built program showing the colour list to a remote caller, on the
// board's own connection (standard input and output) and on a COM1 link to
// a pseudo-terminal: the caller gets every byte of the showing exactly once
// and nothing else, and a hang-up at the prompt ends the run cleanly.

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/bulletin_check.h"
#include "support/bytes.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"
#include "support/pty.h"
#include "support/remote_caller.h"

namespace callroll {
namespace {

using namespace testkit;

// 45 callers make a colour bulletin of 53 lines: page prompts after lines 29
// and 50, then three more lines and the end-of-list wait.
const LineChanges kConfig = {{6, "45"}};
const LineChanges kCaller = {{1, "COM1:"}, {10, "DORA EVANS"}};

class CallerLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fillList(board_.path(), 44, kConfig, kCaller)); }

  ::testing::AssertionResult listHoldsTheCaller() const {
    const std::string colour = board_.read("CALLERS.ANS");
    if (auto whole = wellFormedBulletin(colour, BulletinVariant::Colour); !whole) return whole;
    const auto names = listedNames(colour, BulletinVariant::Colour);
    if (names.size() != 45 || names.front() != "DORA EVANS") {
      return ::testing::AssertionFailure()
             << names.size() << " names, the newest " << (names.empty() ? "none" : names.front());
    }
    return ::testing::AssertionSuccess();
  }

  ScopedTempDir board_;
  PseudoTerminal line_;
};

TEST_F(CallerLine, OnStandardInputAndOutputTheCallerGetsTheShowingAloneEachByteOnce) {
  const termios before = line_.slaveSettings();
  ChildProcess run(ChildSetup(board_.path()).line(line_.slaveFd()).inTerminalSession());
  EXPECT_EQ(0, answerEveryWait(line_, run));
  ASSERT_TRUE(listHoldsTheCaller());
  // No clear of the local screen, no console copy of the lines: the local
  // console is the caller's line here.
  const std::string showing = remoteColourShowing(board_.read("CALLERS.ANS"));
  EXPECT_TRUE(bytesEqual(showing, line_.waitForBytes(showing.size())));
  EXPECT_TRUE(sameLineSettings(before, line_.slaveSettings()));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

TEST_F(CallerLine, OnACom1LinkAScriptedCallerGetsTheShowingAndTheLineIsLeftAsFound) {
  ASSERT_EQ(0, symlink(line_.slavePath().c_str(), board_.file("COM1").c_str()));
  termios before = line_.slaveSettings();
  CapturedOutput console;
  ChildProcess run(ChildSetup(board_.path()).output(console.fd()));
  EXPECT_EQ(0, answerEveryWait(line_, run));
  ASSERT_TRUE(listHoldsTheCaller());
  const std::string showing = remoteColourShowing(board_.read("CALLERS.ANS"));
  EXPECT_TRUE(bytesEqual(showing, line_.waitForBytes(showing.size())));
  // The sysop watched the same showing on the console.
  EXPECT_NE(std::string::npos, console.text().find(kEndOfList));
  before.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // cleared for good, so closing never hangs up
  EXPECT_TRUE(sameLineSettings(before, line_.slaveSettings()));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

TEST_F(CallerLine, AHangUpAtThePromptEndsTheRunAtOnceWithTheCallerInBothBulletins) {
  ChildProcess run(ChildSetup(board_.path()).line(line_.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForEnding(line_, kPagePrompt));
  line_.hangUp();
  EXPECT_EQ(0, run.waitForExit(std::chrono::seconds(10)));
  EXPECT_TRUE(listHoldsTheCaller());
  EXPECT_TRUE(sameCallersInBoth(board_.read("CALLERS.ANS"), board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

}  // namespace
}  // namespace callroll
