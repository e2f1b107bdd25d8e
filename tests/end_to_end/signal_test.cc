// The board's SIGTERM and SIGHUP reach the built program in each of its long
// phases: the alarm, a remote caller's page prompt, a local caller's wait at
// the end of the list, and a write that cannot go on. The run ends promptly
// with status 0 (or, where SIGHUP only means that the console is gone, goes
// on for the caller), the terminal and the line are left as found and the
// bulletins are whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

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
using std::chrono::milliseconds;

constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr auto kPrompt = std::chrono::seconds(10);
// Long enough for a run that would go on by itself to have shown it.
constexpr milliseconds kSettle{300};

std::string signalName(int signalNumber) { return signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP"; }

std::size_t clearsIn(const std::string& screen) {
  std::size_t count = 0;
  for (std::size_t at = screen.find(kClear); at != std::string::npos;
       at = screen.find(kClear, at + 1)) {
    ++count;
  }
  return count;
}

bool waitForClears(const CapturedOutput& screen, std::size_t count, ChildProcess& child) {
  const auto deadline = std::chrono::steady_clock::now() + kPrompt;
  while (std::chrono::steady_clock::now() < deadline && child.running()) {
    if (clearsIn(screen.text()) >= count) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return clearsIn(screen.text()) >= count;
}

::testing::AssertionResult holdsTheCallerOnTop(const std::string& bulletin,
                                               BulletinVariant variant) {
  if (auto whole = wellFormedBulletin(bulletin, variant); !whole) return whole;
  const auto names = listedNames(bulletin, variant);
  if (names.front() != "DORA EVANS") {
    return ::testing::AssertionFailure() << "the newest is " << names.front();
  }
  return ::testing::AssertionSuccess();
}

class Signal : public ::testing::TestWithParam<int> {
 protected:
  ScopedTempDir board_;
};

// The speaker sounds through the console tone ioctl where this process may
// use it (root, /dev/tty0); elsewhere the alarm is silent and takes no time,
// and there is no alarm phase to catch.
TEST_P(Signal, DuringTheAlarmTheRunEndsPromptly) {
  writeNode(board_.path(), {{9, "1000"}, {13, "N"}}, {{10, "DORA EVANS"}});
  CapturedOutput screen;
  ChildProcess run(ChildSetup(board_.path()).output(screen.fd()));
  // The alarm begins with the first clear of the screen.
  ASSERT_TRUE(waitForClears(screen, 1, run));
  std::this_thread::sleep_for(kSettle);
  if (!run.running() || clearsIn(screen.text()) != 1) GTEST_SKIP() << "the alarm is silent here";
  run.signal(GetParam());
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ASC"), BulletinVariant::Plain));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

// A local caller at the console, a terminal of which the run is the
// foreground: it takes single keys while it waits and gets its settings
// back however the run ends.
TEST_P(Signal, AtALocalCallersEndOfListWaitTheTerminalIsRestored) {
  writeNode(board_.path(), {}, {{10, "DORA EVANS"}});
  PseudoTerminal console;
  const termios before = console.slaveSettings();
  ChildProcess run(ChildSetup(board_.path()).line(console.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForEnding(console, kEndOfList));
  EXPECT_EQ(0u, console.slaveSettings().c_lflag & ICANON) << "not taking single keys";
  run.signal(GetParam());
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(sameLineSettings(before, console.slaveSettings()));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

// The caller on the board's own connection: SIGHUP is the hang-up there.
TEST_P(Signal, AtARemoteCallersPromptOnStandardInputAndOutputTheRunEndsAndTheLineIsRestored) {
  const LineChanges config = {{6, "45"}};
  const LineChanges caller = {{1, "COM1:"}, {10, "DORA EVANS"}};
  ASSERT_TRUE(fillList(board_.path(), 44, config, caller));
  PseudoTerminal line;
  const termios before = line.slaveSettings();
  ChildProcess run(ChildSetup(board_.path()).line(line.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForEnding(line, kPagePrompt));
  run.signal(GetParam());
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(sameLineSettings(before, line.slaveSettings()));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_TRUE(sameCallersInBoth(board_.read("CALLERS.ANS"), board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, Signal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

// A caller on a COM1 link, the console on standard output.
class SignalAtAComLinkPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fillList(board_.path(), 44, {{6, "45"}}, {{1, "COM1:"}, {10, "DORA EVANS"}}));
    ASSERT_EQ(0, symlink(line_.slavePath().c_str(), board_.file("COM1").c_str()));
    lineBefore_ = line_.slaveSettings();
    // Closing leaves HUPCL cleared for good, so that it never hangs up the call.
    lineBefore_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  }

  ScopedTempDir board_;
  PseudoTerminal line_;
  CapturedOutput console_;
  termios lineBefore_{};
};

TEST_F(SignalAtAComLinkPrompt, SigtermEndsTheRunAndLeavesTheLineAsFound) {
  ChildProcess run(ChildSetup(board_.path()).output(console_.fd()));
  ASSERT_TRUE(waitForEnding(line_, kPagePrompt));
  run.signal(SIGTERM);
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(sameLineSettings(lineBefore_, line_.slaveSettings()));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_TRUE(sameCallersInBoth(board_.read("CALLERS.ANS"), board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

// SIGHUP means only that the console has gone: the caller goes on being
// served, and nothing more is written to the console.
TEST_F(SignalAtAComLinkPrompt, SighupLeavesTheCallerServedWithoutTheConsole) {
  ChildProcess run(ChildSetup(board_.path()).output(console_.fd()));
  ASSERT_TRUE(waitForEnding(line_, kPagePrompt));
  run.signal(SIGHUP);
  std::this_thread::sleep_for(kSettle);
  ASSERT_TRUE(run.running());
  const std::string consoleAtHangUp = console_.text();
  EXPECT_EQ(0, answerEveryWait(line_, run));
  const std::string showing = remoteColourShowing(board_.read("CALLERS.ANS"));
  EXPECT_TRUE(bytesEqual(showing, line_.waitForBytes(showing.size())));
  EXPECT_TRUE(bytesEqual(consoleAtHangUp, console_.text()));
  EXPECT_TRUE(sameLineSettings(lineBefore_, line_.slaveSettings()));
  EXPECT_TRUE(holdsTheCallerOnTop(board_.read("CALLERS.ASC"), BulletinVariant::Plain));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

// Puts a FIFO at the board's plain bulletin and fills it, its reader having
// stopped reading: a write to it blocks. The reader's descriptor, or -1.
int plainBulletinAsAFullFifo(const ScopedTempDir& board) {
  std::filesystem::remove(board.file("CALLERS.ASC"));
  if (mkfifo(board.file("CALLERS.ASC").c_str(), 0644) != 0) return -1;
  const int reader = open(board.file("CALLERS.ASC").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  const std::string filler(4096, 'x');
  while (reader >= 0 && write(reader, filler.data(), filler.size()) > 0) {
  }
  return reader;
}

// A plain bulletin that is a FIFO whose reader has stopped reading: the
// write blocks until the board's SIGTERM, which ends it as a failed write.
TEST(SignalDuringAWrite, SigtermEndsAWriteThatCannotGoOn) {
  ScopedTempDir board;
  writeNode(board.path(), {{13, "N"}}, {{10, "BOB CARTER"}});
  ASSERT_EQ(0, runProgram(board.path()).exitStatus);
  writeNode(board.path(), {{13, "N"}}, {{10, "DORA EVANS"}});
  const int reader = plainBulletinAsAFullFifo(board);
  ASSERT_GE(reader, 0);

  CapturedOutput screen;
  ChildProcess run(ChildSetup(board.path()).output(screen.fd()));
  // The third clear comes right before the plain bulletin is written.
  EXPECT_TRUE(waitForClears(screen, 3, run));
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(run.running()) << "the write did not block";
  run.signal(SIGTERM);
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  close(reader);
  EXPECT_TRUE(holdsTheCallerOnTop(board.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_EQ("Error  57at line # 500  ->(Possibly in use on other Node ?)\r\n",
            board.read("CALLROLL.Err"));
}

// The same write, blocked after the caller has answered every prompt of the
// showing: the waits for those keys leave the ending signals as they found
// them, so SIGTERM still ends the blocked write at once.
TEST(SignalDuringAWrite, SigtermEndsAWriteThatCannotGoOnAfterTheCallersKeys) {
  ScopedTempDir board;
  const LineChanges config = {{6, "45"}};
  const LineChanges caller = {{1, "COM1:"}, {10, "DORA EVANS"}};
  ASSERT_TRUE(fillList(board.path(), 44, config, caller));
  const int reader = plainBulletinAsAFullFifo(board);
  ASSERT_GE(reader, 0);

  PseudoTerminal line;
  ChildProcess run(ChildSetup(board.path()).line(line.slaveFd()).inTerminalSession());
  // Every page prompt answered, then the end of the list.
  for (bool listEnded = false; !listEnded;) {
    ASSERT_TRUE(waitForEnding(line, kPagePrompt, milliseconds(2000)) ||
                waitForEnding(line, kEndOfList, milliseconds(100)))
        << "no prompt came";
    listEnded = line.received().ends_with(kEndOfList);
    // Typed again until the door goes on: one typed before its purge is dropped.
    const std::size_t before = line.received().size();
    for (int tries = 0; tries < 40 && run.running() && line.received().size() == before; ++tries) {
      line.type("C");
      std::this_thread::sleep_for(milliseconds(50));
    }
  }
  std::this_thread::sleep_for(kSettle);
  ASSERT_TRUE(run.running()) << "the write did not block";
  run.signal(SIGTERM);
  EXPECT_EQ(0, run.waitForExit(std::chrono::seconds(2)));
  close(reader);
  EXPECT_TRUE(holdsTheCallerOnTop(board.read("CALLERS.ANS"), BulletinVariant::Colour));
}

}  // namespace
}  // namespace callroll
