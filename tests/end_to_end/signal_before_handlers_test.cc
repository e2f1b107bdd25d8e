// A run whose standard descriptors cannot keep it waiting (here /dev/null)
// holds its signals from the start and installs their handlers only when it
// first waits or sets up the caller's line. Every signal that ends a run,
// sent then, ends it as before: in a wait for the list lock the run goes on
// without the lock; at a COM link's page prompt, the line raw, the run ends
// (SIGHUP: the console is gone and the caller is served on) and leaves the
// line as found. Either way the status is 0 and both bulletins are whole
// with the caller on top.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/bulletin_check.h"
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

// Every signal whose arrival ends a run: those that end a process by
// default, the C library's two, every real-time one but the lock timer's
// (SIGRTMIN), and the core-dumping ones sent by another process.
std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGPWR,  SIGSYS,  SIGVTALRM, SIGPROF, SIGIO};
  for (int signalNumber = 32; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (signalNumber != SIGRTMIN) signals.push_back(signalNumber);
  }
  return signals;
}

std::string signalCaseName(const ::testing::TestParamInfo<int>& info) {
  const char* abbreviation = sigabbrev_np(info.param);
  return abbreviation != nullptr && info.param < 32 ? std::string(abbreviation)
                                                    : "Signal" + std::to_string(info.param);
}

void expectNewestCaller(const std::string& bulletin, BulletinVariant variant) {
  ASSERT_TRUE(wellFormedBulletin(bulletin, variant));
  EXPECT_EQ(listedNames(bulletin, variant).front(), "DORA EVANS");
}

// True once process pid is blocked in fcntl, as /proc shows its system call.
bool waitUntilInFcntl(pid_t pid) {
  const std::string inFcntl = std::to_string(SYS_fcntl) + " ";
  const auto deadline = std::chrono::steady_clock::now() + kPrompt;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    const std::string call((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (call.rfind(inFcntl, 0) == 0) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return false;
}

class EndingSignalBeforeTheHandlers : public ::testing::TestWithParam<int> {
 protected:
  ScopedTempDir board_;
};

// Told to end while it waits for the list lock, a run writes nothing over
// the holder's reading: it leaves its caller pending, and the next call
// puts her on both bulletins.
TEST_P(EndingSignalBeforeTheHandlers, InAListLockWaitTheRunLeavesItsCallerPending) {
  ASSERT_TRUE(fillList(board_.path(), 3, {{13, "N"}}, {{10, "DORA EVANS"}}));
  const std::string colour = board_.read("CALLERS.ANS");
  const std::string plain = board_.read("CALLERS.ASC");
  {
    // The whole lock file held, as another program might.
    const int holder = open(board_.file("CALLERS.ANS.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(0, fcntl(holder, F_SETLK, &whole));
    ChildProcess run{ChildSetup(board_.path())};
    ASSERT_TRUE(waitUntilInFcntl(run.pid())) << "the run does not wait for the lock";
    run.signal(GetParam());
    EXPECT_EQ(0, run.waitForExit(kPrompt));
    close(holder);
  }
  EXPECT_EQ(colour, board_.read("CALLERS.ANS"));
  EXPECT_EQ(plain, board_.read("CALLERS.ASC"));
  EXPECT_EQ(1u, board_.names("CALLERS.ANS.pending").size());
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");

  ChildProcess next{ChildSetup(board_.path())};
  EXPECT_EQ(0, next.waitForExit(kPrompt));
  for (const auto& [file, variant] : {std::pair{"CALLERS.ANS", BulletinVariant::Colour},
                                      std::pair{"CALLERS.ASC", BulletinVariant::Plain}}) {
    const std::string bulletin = board_.read(file);
    ASSERT_TRUE(wellFormedBulletin(bulletin, variant)) << file;
    const std::vector<std::string> names = listedNames(bulletin, variant);
    ASSERT_GE(names.size(), 2u) << file;
    EXPECT_EQ("DORA EVANS", names[0]) << file << ": the next call's caller";
    EXPECT_EQ("DORA EVANS", names[1]) << file << ": the caller left pending";
  }
  EXPECT_FALSE(board_.exists("CALLERS.ANS.pending"));
}

TEST_P(EndingSignalBeforeTheHandlers, AtAComLinksPromptTheLineIsLeftAsFound) {
  ASSERT_TRUE(fillList(board_.path(), 44, {{6, "45"}}, {{1, "COM1:"}, {10, "DORA EVANS"}}));
  PseudoTerminal line;
  ASSERT_EQ(0, symlink(line.slavePath().c_str(), board_.file("COM1").c_str()));
  termios before = line.slaveSettings();
  // Closing leaves HUPCL cleared for good, so that it never hangs up the call.
  before.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ChildProcess run{ChildSetup(board_.path())};
  ASSERT_TRUE(waitForEnding(line, kPagePrompt));
  ASSERT_EQ(0u, line.slaveSettings().c_lflag & ICANON) << "the line is not raw";
  run.signal(GetParam());
  if (GetParam() == SIGHUP) {
    EXPECT_EQ(0, answerEveryWait(line, run));
  } else {
    EXPECT_EQ(0, run.waitForExit(kPrompt));
  }
  EXPECT_TRUE(sameLineSettings(before, line.slaveSettings()));
  expectNewestCaller(board_.read("CALLERS.ANS"), BulletinVariant::Colour);
  EXPECT_TRUE(sameCallersInBoth(board_.read("CALLERS.ANS"), board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, EndingSignalBeforeTheHandlers,
                         ::testing::ValuesIn(endingSignals()), signalCaseName);

}  // namespace
}  // namespace callroll
