// Every signal a board, a sysop or the system may send that would end or stop
// the door by default: those that end a process end the run as SIGTERM does
// (the line and the terminal restored, status 0); the stop signals do not
// stop it; SIGXFSZ does not kill it, so a bulletin past the file-size limit
// fails as a full disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bulletin_check.h"
#include "support/bytes.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/pty.h"
#include "support/remote_caller.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;
using std::chrono::milliseconds;

constexpr auto kPrompt = std::chrono::seconds(10);
// Long enough for a stopped run to show as stopped.
constexpr milliseconds kSettle{300};

std::string nameOf(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

// The state letter of /proc/<pid>/stat: 'T' for a stopped process.
char processState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

void expectNewestCaller(const std::string& bulletin, BulletinVariant variant) {
  ASSERT_TRUE(wellFormedBulletin(bulletin, variant));
  EXPECT_EQ(listedNames(bulletin, variant).front(), "DORA EVANS");
}

// Every signal from 1 to 64 but SIGKILL and SIGSTOP, at a page prompt on a
// terminal the run has made raw: the keyboard of a local caller, or the
// caller's line on the board's own connection. A signal that would end a
// process ends the run as SIGTERM does; one the door lives through (ignored
// on purpose, or by default) leaves it running until the board's SIGTERM.
// Either way the terminal is left as found and the status is 0.
struct SignalAtAPrompt {
  int signalNumber;
  bool remote;
};

void PrintTo(const SignalAtAPrompt& row, std::ostream* out) {
  *out << row.signalNumber << (row.remote ? " remote" : " local");
}

// What the door is meant to live through: the stops, a closed pipe, a
// write past the file-size limit, the lock-wait timer's signal, and those
// whose default action is to go on.
bool doorGoesOn(int signalNumber) {
  constexpr int kLivedThrough[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGXFSZ,
                                   SIGCHLD, SIGCONT, SIGURG,  SIGWINCH};
  for (int lived : kLivedThrough) {
    if (lived == signalNumber) return true;
  }
  return signalNumber == SIGRTMIN;
}

std::vector<SignalAtAPrompt> everySignalAtAPrompt() {
  std::vector<SignalAtAPrompt> rows;
  for (bool remote : {false, true}) {
    for (int signalNumber = 1; signalNumber <= 64; ++signalNumber) {
      if (signalNumber != SIGKILL && signalNumber != SIGSTOP)
        rows.push_back({signalNumber, remote});
    }
  }
  return rows;
}

std::string promptCaseName(const ::testing::TestParamInfo<SignalAtAPrompt>& info) {
  const char* abbreviation = sigabbrev_np(info.param.signalNumber);
  const std::string name = abbreviation != nullptr && info.param.signalNumber < SIGRTMIN
                               ? std::string(abbreviation)
                               : "Signal" + std::to_string(info.param.signalNumber);
  return name + (info.param.remote ? "Remote" : "Local");
}

class EndingSignal : public ::testing::TestWithParam<SignalAtAPrompt> {
 protected:
  ScopedTempDir board_;
};

TEST_P(EndingSignal, AtAPromptEndsTheRunOrNotWithTheTerminalAsFound) {
  const SignalAtAPrompt& row = GetParam();
  LineChanges caller = {{10, "DORA EVANS"}};
  if (row.remote) caller[1] = "COM1:";
  ASSERT_TRUE(fillList(board_.path(), 44, {{6, "45"}}, caller));
  PseudoTerminal terminal;
  const termios before = terminal.slaveSettings();
  ChildProcess run(ChildSetup(board_.path()).line(terminal.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForEnding(terminal, kPagePrompt));
  ASSERT_EQ(0u, terminal.slaveSettings().c_lflag & ICANON) << "the terminal is not raw";
  run.signal(row.signalNumber);
  if (doorGoesOn(row.signalNumber)) {
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(run.running()) << "ended by a signal it should live through";
    run.signal(SIGTERM);
  }
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(sameLineSettings(before, terminal.slaveSettings()));
  expectNewestCaller(board_.read("CALLERS.ANS"), BulletinVariant::Colour);
  EXPECT_TRUE(sameCallersInBoth(board_.read("CALLERS.ANS"), board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(OneToSixtyFour, EndingSignal, ::testing::ValuesIn(everySignalAtAPrompt()),
                         promptCaseName);

// A caller on a COM1 link; the door shares the test's process group, as under
// a board's job control, so that the kernel would stop it.
class StopSignal : public ::testing::TestWithParam<int> {
 protected:
  ScopedTempDir board_;
};

TEST_P(StopSignal, AtARemotePromptDoesNotStopTheDoor) {
  ASSERT_TRUE(fillList(board_.path(), 44, {{6, "45"}}, {{1, "COM1:"}, {10, "DORA EVANS"}}));
  PseudoTerminal line;
  ASSERT_EQ(0, symlink(line.slavePath().c_str(), board_.file("COM1").c_str()));
  CapturedOutput console;
  ChildProcess run(ChildSetup(board_.path()).output(console.fd()));
  ASSERT_TRUE(waitForEnding(line, kPagePrompt));
  run.signal(GetParam());
  std::this_thread::sleep_for(kSettle);
  const char state = processState(run.pid());
  if (state == 'T') run.signal(SIGCONT);  // so that the rest of the test can end it
  EXPECT_NE(state, 'T') << "stopped";
  EXPECT_EQ(0, answerEveryWait(line, run));
  expectNewestCaller(board_.read("CALLERS.ASC"), BulletinVariant::Plain);
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(EveryStopSignal, StopSignal, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         nameOf);

// A local caller whose keys come at once (a pipe of answers), with the
// screen a pipe that nobody reads: the showing stalls in a write to the
// screen, blocking or not, and the signal must still end the run.
struct StalledScreenCase {
  const char* name;
  int signalNumber;
  bool nonBlocking;
};

void PrintTo(const StalledScreenCase& row, std::ostream* out) { *out << row.name; }

class StalledScreen : public ::testing::TestWithParam<StalledScreenCase> {};

TEST_P(StalledScreen, GivesWayToTheSignal) {
  ScopedTempDir board;
  ASSERT_TRUE(fillList(board.path(), 79, {{6, "80"}}, {{10, "DORA EVANS"}}));
  int keys[2];
  int screen[2];
  ASSERT_EQ(0, pipe2(keys, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(screen, O_CLOEXEC | (GetParam().nonBlocking ? O_NONBLOCK : 0)));
  // The smallest pipe: far less than the showing writes.
  ASSERT_GT(fcntl(screen[1], F_SETPIPE_SZ, 4096), 0);
  const std::string answers(64, 'C');
  ASSERT_EQ(static_cast<ssize_t>(answers.size()), write(keys[1], answers.data(), answers.size()));
  ChildProcess run(ChildSetup(board.path()).input(keys[0]).output(screen[1]));
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(run.running()) << "the screen did not stall the run";
  run.signal(GetParam().signalNumber);
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  for (int fd : {keys[0], keys[1], screen[0], screen[1]}) close(fd);
  expectNewestCaller(board.read("CALLERS.ANS"), BulletinVariant::Colour);
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(BlockingOrNot, StalledScreen,
                         ::testing::Values(StalledScreenCase{"SigtermBlocking", SIGTERM, false},
                                           StalledScreenCase{"SigtermNonBlocking", SIGTERM, true},
                                           StalledScreenCase{"SighupBlocking", SIGHUP, false},
                                           StalledScreenCase{"SighupNonBlocking", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Older bulletins larger than the limit, so that the new colour bulletin
// cannot be written; the error log's line stays well within it.
TEST(FileSizeLimit, ABulletinPastItFailsAsAFullDiskAndLeavesTheOldOnes) {
  ScopedTempDir board;
  ASSERT_TRUE(fillList(board.path(), 20, {{13, "N"}}, {{10, "BOB CARTER"}}));
  const std::string colourBefore = board.read("CALLERS.ANS");
  const std::string plainBefore = board.read("CALLERS.ASC");
  ASSERT_GT(colourBefore.size(), 1024u);
  writeNode(board.path(), {{13, "N"}}, {{10, "DORA EVANS"}});
  CapturedOutput screen;
  ChildProcess run(ChildSetup(board.path()).output(screen.fd()).fileSizeLimit(1024));
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(bytesEqual(colourBefore, board.read("CALLERS.ANS")));
  EXPECT_TRUE(bytesEqual(plainBefore, board.read("CALLERS.ASC")));
  ASSERT_TRUE(board.exists("CALLROLL.Err"));
  EXPECT_EQ(board.read("CALLROLL.Err").rfind("Error  61at line # ", 0), 0u)
      << board.read("CALLROLL.Err");
  EXPECT_EQ(board.names(),
            (std::vector<std::string>{"CALLERS.ANS", "CALLERS.ANS.lock", "CALLERS.ASC",
                                      "CALLROLL.Err", "DOOR.SYS", "callroll.cfg"}));
}

// A log grown to within a few bytes of the limit: the new line does not
// fit, and none of it is left to run on into the next line.
TEST(FileSizeLimit, ALogLineThatDoesNotFitLeavesNoPartOfIt) {
  ScopedTempDir board;
  ASSERT_TRUE(fillList(board.path(), 1, {{13, "N"}}, {{10, "BOB CARTER"}}));
  writeNode(board.path(), {{13, "N"}}, {{10, "DORA EVANS"}});
  // A read-only plain bulletin: its write fails, and the failure is logged.
  ASSERT_EQ(0, ::chmod(board.file("CALLERS.ASC").c_str(), 0444));
  const std::string earlier(1020, 'x');
  board.write("CALLROLL.Err", earlier);
  CapturedOutput screen;
  ChildProcess run(ChildSetup(board.path()).output(screen.fd()).fileSizeLimit(1024));
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(bytesEqual(earlier, board.read("CALLROLL.Err")));
}

}  // namespace
}  // namespace callroll
