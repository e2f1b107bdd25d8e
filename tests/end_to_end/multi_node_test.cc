// Nodes of one board run the built program at the same moment on the same
// bulletins, each in its own node directory with its own DOOR.SYS: no caller
// is lost, both bulletins come out whole and list the same callers, and
// nothing is left behind but the list's lock file. The lock is held the
// long way too: by another program past the nodes' waits, and by a node
// stopped for 15 s half-way through writing its list while others call and
// some of them are told to end; callers that cannot be written in time are
// left pending and taken in by the next call.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board_nodes.h"
#include "support/child_process.h"
#include "support/fsync_gate.h"
#include "support/pty.h"
#include "support/remote_caller.h"

namespace callroll {
namespace {

using namespace testkit;
using namespace std::chrono_literals;
using Runs = std::vector<std::unique_ptr<ChildProcess>>;

// Holds the list's lock as another program might, on the whole lock file,
// so that every run started meanwhile waits for it.
class HeldListLock {
 public:
  explicit HeldListLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &whole) == 0;
  }
  ~HeldListLock() { release(); }
  HeldListLock(const HeldListLock&) = delete;
  HeldListLock& operator=(const HeldListLock&) = delete;

  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

class MultiNode : public ::testing::Test {
 protected:
  // Starts the nodes first to last, each calling with its own caller and
  // the arguments given (a shorter --lock-wait, say).
  void call(int first, int last, Runs& runs, const std::vector<std::string>& arguments = {}) {
    for (int node = first; node <= last; ++node) {
      runs.push_back(std::make_unique<ChildProcess>(
          ChildSetup(makeNode(board_, node)).withArguments(arguments)));
      expected_.push_back(nodeCaller(node));
    }
  }
  static int runningCount(Runs& runs) {
    int running = 0;
    for (auto& run : runs) running += run->running() ? 1 : 0;
    return running;
  }
  // Node 1's call, run to its end, so that the list is there.
  void callFirst() {
    Runs first;
    call(1, 1, first);
    ASSERT_EQ(0, first.front()->waitForExit());
  }
  std::string lockFile() const { return board_.file("CALLERS.ANS.lock"); }
  // The entries left pending beside the list, as files.
  std::vector<std::string> pendingEntries() const {
    return board_.exists("CALLERS.ANS.pending") ? board_.names("CALLERS.ANS.pending")
                                                : std::vector<std::string>{};
  }
  std::set<std::string> boardNames() const {
    const auto names = board_.names();
    return {names.begin(), names.end()};
  }

  ScopedTempDir board_;
  std::vector<std::string> expected_;
};

TEST_F(MultiNode, TwentyNodesAtOnceAllGetOnTheListAndLeaveNothingBehind) {
  Runs runs;
  {
    HeldListLock lock(lockFile());
    ASSERT_TRUE(lock.held());
    call(1, 20, runs);
  }
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  std::set<std::string> names = {"CALLERS.ANS", "CALLERS.ASC", "CALLERS.ANS.lock"};
  for (int node = 1; node <= 20; ++node) names.insert("node" + std::to_string(node));
  EXPECT_EQ(names, boardNames());
  for (int node = 1; node <= 20; ++node) {
    EXPECT_EQ((std::vector<std::string>{"CALLROLL.Err", "DOOR.SYS", "callroll.cfg"}),
              board_.names("node" + std::to_string(node)));
  }
}

// Every node in the board's one directory, each told its own drop file: one
// configuration, one log, the shared bulletins. Each run logs a note (the
// DOOR32.SYS it is named is not there) as it starts, all at once while the
// list is held: every caller is listed and every log line is whole.
TEST_F(MultiNode, ThirtyNodesInOneDirectoryLoseNothingAndKeepTheLogsLinesWhole) {
  constexpr int kNodes = 30;
  board_.write("callroll.cfg", configFile({{6, "50"}, {13, "N"}}));
  Runs runs;
  {
    HeldListLock lock(lockFile());
    ASSERT_TRUE(lock.held());
    for (int node = 1; node <= kNodes; ++node) {
      const std::string drop = "DROP" + std::to_string(node) + ".SYS";
      board_.write(drop, dropFile({{4, std::to_string(node)}, {10, nodeCaller(node)}}));
      runs.push_back(std::make_unique<ChildProcess>(
          ChildSetup(board_.path())
              .withArguments({"--drop=" + drop, "--door32=NODE" + std::to_string(node) + ".32"})));
      expected_.push_back(nodeCaller(node));
    }
    std::this_thread::sleep_for(500ms);
  }
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  std::string log;
  const std::string line = "Error  53at line # 600  ->(Could not use DOOR32.SYS)\r\n";
  for (int node = 0; node < kNodes; ++node) log += line;
  EXPECT_EQ(log, board_.read("CALLROLL.Err"));
  std::set<std::string> names = {"CALLERS.ANS", "CALLERS.ASC", "CALLERS.ANS.lock", "CALLROLL.Err",
                                 "callroll.cfg"};
  for (int node = 1; node <= kNodes; ++node) names.insert("DROP" + std::to_string(node) + ".SYS");
  EXPECT_EQ(names, boardNames()) << "nothing left behind";
}

// Nodes wait for the list lock as long as --lock-wait says, not some
// shorter time of their own, and then each gets its caller on the list.
TEST_F(MultiNode, AListLockHeldByAnotherProgramIsWaitedForAsLongAsTheRunIsTold) {
  Runs runs;
  {
    HeldListLock lock(lockFile());
    ASSERT_TRUE(lock.held());
    call(1, 20, runs, {"--lock-wait=4"});
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(20, runningCount(runs)) << "a node went on before its wait was over";
    EXPECT_FALSE(board_.exists("CALLERS.ANS"));
  }
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

// Waits until process pid is stopped, as /proc shows its state.
bool waitUntilStopped(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string status((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the command name, which ends at the last ')'.
    const std::size_t end = status.rfind(')');
    if (end != std::string::npos && status.compare(end, 3, ") T") == 0) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Starts a node and stops it (SIGSTOP) while it holds the list lock and is
// writing its colour bulletin from the list it read, before its check: the
// gate holds it once the temporary is synced, and lets it go on once it is
// continued. Null when the node does not get there as the test expects.
std::unique_ptr<ChildProcess> stopWhileWritingTheList(const ScopedTempDir& board,
                                                      const FsyncGate& gate, int node,
                                                      std::vector<std::string>& expected) {
  auto run = std::make_unique<ChildProcess>(gate.watch(ChildSetup(makeNode(board, node)), 1));
  expected.push_back(nodeCaller(node));
  if (!gate.waitUntilHeld(*run)) {
    ADD_FAILURE() << "the node never synced its list's temporary";
    return nullptr;
  }
  const std::string lockFile = board.file("CALLERS.ANS.lock");
  EXPECT_TRUE(holdsTemporaryOf(run->pid(), "CALLERS.ANS")) << gate.heldFile();
  EXPECT_TRUE(byteLocked(lockFile, 0)) << "the list lock is held from the reading on";
  EXPECT_FALSE(byteLocked(board.file("CALLERS.ANS"), 1))
      << "the commit lock only for the check and the rename";
  run->signal(SIGSTOP);
  // Let go only once stopped, so that the node goes on only when continued.
  if (!waitUntilStopped(run->pid())) {
    ADD_FAILURE() << "the node did not stop";
    return nullptr;
  }
  gate.release();
  return run;
}

TEST_F(MultiNode, ANodeStoppedFifteenSecondsWhileWritingItsListLosesNoCaller) {
  const FsyncGate gate;
  std::unique_ptr<ChildProcess> stalled = stopWhileWritingTheList(board_, gate, 1, expected_);
  ASSERT_NE(nullptr, stalled);
  const auto stopped = std::chrono::steady_clock::now();
  const int node = 2;

  Runs waiting, toldToEnd;
  call(node, node + 4, waiting);
  call(node + 5, node + 9, toldToEnd);
  std::this_thread::sleep_for(1s);
  // A board that gives up on a node: it stops waiting at once and writes its
  // caller over the list in place, not over the stalled node's.
  for (auto& run : toldToEnd) run->signal(SIGTERM);
  for (auto& run : toldToEnd) EXPECT_EQ(0, run->waitForExit(3s));

  std::this_thread::sleep_until(stopped + 15s);
  EXPECT_EQ(5, runningCount(waiting)) << "the others wait for the stalled node";
  // When it goes on, the stalled node finds the newer list in place, and
  // reads and composes again.
  stalled->signal(SIGCONT);
  EXPECT_EQ(0, stalled->waitForExit());
  for (auto& run : waiting) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

// A node held between the check of its list and the rename, longer than
// every wait of the others: they commit nothing over the version it checked;
// each leaves its caller pending when its wait is over. When the held node
// goes on, its list goes in, and the next call takes in every caller left.
TEST_F(MultiNode, ANodeHeldBetweenItsCheckAndItsRenameHoldsUpNobodysCaller) {
  ASSERT_NO_FATAL_FAILURE(callFirst());
  const FsyncGate gate;
  ChildProcess held(gate.holdAtRename(ChildSetup(makeNode(board_, 2)), 1));
  expected_.push_back(nodeCaller(2));
  ASSERT_TRUE(gate.waitUntilHeld(held)) << "the node never came to its rename";
  EXPECT_TRUE(byteLocked(board_.file("CALLERS.ANS"), 1)) << "checked without its commit lock";
  Runs others;
  call(3, 12, others, {"--lock-wait=1"});
  for (auto& run : others) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(held.running());
  EXPECT_EQ(10u, pendingEntries().size()) << "each caller left pending";
  gate.release();
  EXPECT_EQ(0, held.waitForExit());
  Runs next;
  call(13, 13, next);
  EXPECT_EQ(0, next.front()->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_EQ(std::vector<std::string>{}, pendingEntries());
  EXPECT_FALSE(board_.exists("CALLERS.ANS.pending")) << "the last entry taken in took it";
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

// Another program holds the whole of the list's lock file all along: every
// node waits out its list lock's wait, then they write in turn through the
// commit lock on the list's own file, which that program does not hold, and
// none loses another's caller.
TEST_F(MultiNode, AnOutsideHoldOfTheLockFileDelaysNodesButLosesNoCaller) {
  ASSERT_NO_FATAL_FAILURE(callFirst());
  HeldListLock lock(lockFile());
  ASSERT_TRUE(lock.held());
  Runs runs;
  call(2, 16, runs, {"--lock-wait=1"});
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

// Nodes told to end while they wait for the list lock write nothing over
// the holder's reading: each leaves its caller pending at once, and the next
// call takes them all in, on a board with no list yet too.
TEST_F(MultiNode, NodesToldToEndWhileTheyWaitLeaveTheirCallersToTheNextCall) {
  Runs runs;
  {
    HeldListLock lock(lockFile());
    ASSERT_TRUE(lock.held());
    call(1, 5, runs);
    std::this_thread::sleep_for(300ms);
    for (auto& run : runs) run->signal(SIGTERM);
    for (auto& run : runs) EXPECT_EQ(0, run->waitForExit(2s));
    EXPECT_FALSE(board_.exists("CALLERS.ANS"));
    EXPECT_EQ(5u, pendingEntries().size());
  }
  Runs next;
  call(6, 6, next);
  EXPECT_EQ(0, next.front()->waitForExit());
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_FALSE(board_.exists("CALLERS.ANS.pending"));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

TEST_F(MultiNode, WhileOneCallerIsShownTheListOthersCallAndBothBulletinsStayAlike) {
  // The shown caller is on the door's standard input and output, in colour.
  PseudoTerminal line;
  const std::string shownNode = makeNode(board_, 1, {{13, "Y"}});
  expected_.push_back(nodeCaller(1));
  ChildProcess shown(ChildSetup(shownNode).line(line.slaveFd()).inTerminalSession());
  ASSERT_TRUE(waitForEnding(line, kEndOfList));
  Runs runs;
  call(2, 11, runs);
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());
  // The shown caller's run writes no plain bulletin from its older list.
  EXPECT_EQ(0, answerEveryWait(line, shown));
  EXPECT_TRUE(bothBulletinsList(board_, expected_));
  EXPECT_FALSE(board_.exists("CALLROLL.Err")) << board_.read("CALLROLL.Err");
}

}  // namespace
}  // namespace callroll
