// The failure report's wait for a key: only at a terminal that is the
// sysop's, never on the caller's line, and however it is ended (a key, a
// hang-up, a signal) the run ends at once with status 0 and the terminal as
// it was found.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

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
// Past the report's half-second pause, after which typed-ahead keys are dropped.
constexpr milliseconds kSettle{800};
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
// A colour bulletin in a missing directory: the reset cannot write it, a
// failure in step 300 that no trap takes.
const LineChanges kBrokenColourPath = {{4, "missing/CALLERS.ANS"}};

// The board's own connection carries the caller; the console gives it over
// from the drop file on, so the report is neither shown nor waited for.
TEST(FailureReportOnTheCallersLine, EndsTheRunWithoutWaitingForAKey) {
  ScopedTempDir board;
  writeNode(board.path(), kBrokenColourPath, {{1, "COM1:"}, {10, "DORA EVANS"}});
  PseudoTerminal line;
  const termios before = line.slaveSettings();
  ChildProcess run(ChildSetup(board.path()).line(line.slaveFd()).inTerminalSession());
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  EXPECT_TRUE(sameLineSettings(before, line.slaveSettings()));
  EXPECT_TRUE(bytesEqual("", line.received()));
}

// The terminal's output processing is left as found (here ONLCR), so the
// report's line ends arrive changed: look for its words.
bool waitForText(const PseudoTerminal& console, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kPrompt;
  while (console.received().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

struct WaitEnding {
  const char* name;
  std::function<void(PseudoTerminal& console, ChildProcess& run)> end;
  bool terminalRemains = true;  // a hung-up terminal takes no settings back
};

void PrintTo(const WaitEnding& ending, std::ostream* out) { *out << ending.name; }

class FailureReportAtTheSysopsTerminal : public ::testing::TestWithParam<WaitEnding> {};

TEST_P(FailureReportAtTheSysopsTerminal, WaitEndsAtOnce) {
  ScopedTempDir board;
  writeNode(board.path(), kBrokenColourPath, {{10, "DORA EVANS"}});
  PseudoTerminal console;
  const termios before = console.slaveSettings();
  ChildProcess run(ChildSetup(board.path()).line(console.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForText(console, kHitAnyKey));
  std::this_thread::sleep_for(kSettle);
  ASSERT_TRUE(run.running()) << "no wait for a key";
  GetParam().end(console, run);
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  if (GetParam().terminalRemains) {
    EXPECT_TRUE(sameLineSettings(before, console.slaveSettings()));
  }
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, FailureReportAtTheSysopsTerminal,
    ::testing::Values(
        WaitEnding{"Key", [](PseudoTerminal& console, ChildProcess&) { console.type("x"); }},
        WaitEnding{"HangUp", [](PseudoTerminal& console, ChildProcess&) { console.hangUp(); },
                   false},
        WaitEnding{"Sigterm", [](PseudoTerminal&, ChildProcess& run) { run.signal(SIGTERM); }},
        WaitEnding{"Sighup", [](PseudoTerminal&, ChildProcess& run) { run.signal(SIGHUP); }},
        WaitEnding{"Sigint", [](PseudoTerminal&, ChildProcess& run) { run.signal(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
