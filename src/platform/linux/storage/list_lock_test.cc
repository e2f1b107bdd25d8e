#include "platform/linux/storage/list_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace callroll {
namespace {

using std::chrono::milliseconds;

// Nodes that each take the list lock once, in child processes: each writes
// its number down a pipe when it has the lock, holds it a moment and ends.
class ListLockQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(turns_), 0); }
  void TearDown() override {
    for (const pid_t node : nodes_) {
      ::kill(node, SIGKILL);
      ::waitpid(node, nullptr, 0);
    }
    ::close(turns_[0]);
    ::close(turns_[1]);
  }

  int openLockFile() const {
    return ::open(dir_.file("list.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  // The tickets drawn so far, as the lock file counts them.
  std::uint64_t ticketsDrawn() const {
    const int fd = openLockFile();
    unsigned char bytes[8] = {};
    std::uint64_t count = 0;
    if (::pread(fd, bytes, sizeof bytes, 8) == 8) {
      for (int i = 7; i >= 0; --i) count = count << 8 | bytes[i];
    }
    ::close(fd);
    return count;
  }
  // Starts node number, which waits at most limit, and returns once it has
  // drawn its ticket.
  pid_t startNode(char number, milliseconds hold, milliseconds limit = milliseconds(20000)) {
    const std::uint64_t before = ticketsDrawn();
    const pid_t node = ::fork();
    if (node == 0) {
      const int fd = openLockFile();
      if (!takeListLockInTurn(fd, limit, {})) ::_exit(1);
      (void)!::write(turns_[1], &number, 1);
      std::this_thread::sleep_for(hold);
      ::_exit(0);
    }
    nodes_.push_back(node);
    while (ticketsDrawn() == before) std::this_thread::sleep_for(milliseconds(1));
    return node;
  }
  std::string turnsAfterTheHolder(const std::string& order, const std::string& leaving);
  char nextTurn() const {
    char number = 0;
    return ::read(turns_[0], &number, 1) == 1 ? number : '?';
  }

  testkit::ScopedTempDir dir_;
  int turns_[2] = {-1, -1};
  std::vector<pid_t> nodes_;
};

// The turns that waiters queued behind a holder get, once it lets go, in
// the order they had the lock; the nodes named in leaving are killed while
// they wait.
std::string ListLockQueueTest::turnsAfterTheHolder(const std::string& order,
                                                   const std::string& leaving) {
  // The holder is a process of its own: a lock file open here would stay
  // open, lock and all, in every node forked after it.
  const pid_t holder = startNode('0', milliseconds(1000));
  EXPECT_EQ('0', nextTurn());
  std::vector<pid_t> left;
  for (const char node : order) {
    const pid_t pid = startNode(node, milliseconds(20));
    if (leaving.find(node) != std::string::npos) left.push_back(pid);
  }
  for (const pid_t pid : left) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), pid));
  }
  ::kill(holder, SIGKILL);
  std::string turns;
  for (std::size_t turn = 0; turn < order.size() - leaving.size(); ++turn) turns += nextTurn();
  return turns;
}

// Waiters queued behind a holder get the lock in the order they came.
TEST_F(ListLockQueueTest, WaitersGetTheirTurnsInTheOrderTheyCame) {
  const std::string order = "abcdefghij";
  const std::string turns = turnsAfterTheHolder(order, "");
  EXPECT_EQ(order, turns);
}

// Nodes killed while they wait in the queue hold up nobody behind them, and
// the node behind a killed one still waits for the live ones ahead of it:
// finding the killed node's slot free, it went ahead of the whole queue.
TEST_F(ListLockQueueTest, NodesThatLeaveTheQueueKeepItsOrder) {
  struct Case {
    std::string order, leaving, turns;
  };
  for (const Case& each : {Case{"abc", "b", "ac"}, Case{"abcdefghij", "bcf", "adeghij"}}) {
    EXPECT_EQ(turnsAfterTheHolder(each.order, each.leaving), each.turns) << each.leaving;
  }
}

// A node whose wait ends at its limit leaves the queue as a killed one
// does: the node behind it waits for the one ahead of it.
TEST_F(ListLockQueueTest, ANodeWhoseWaitEndsLeavesTheQueueInOrder) {
  const pid_t holder = startNode('0', milliseconds(1000));
  EXPECT_EQ('0', nextTurn());
  startNode('a', milliseconds(20));
  const pid_t leaving = startNode('b', milliseconds(20), milliseconds(100));
  startNode('c', milliseconds(20));
  int status = 0;
  ::waitpid(leaving, &status, 0);
  nodes_.erase(std::find(nodes_.begin(), nodes_.end(), leaving));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  ::kill(holder, SIGKILL);
  EXPECT_EQ('a', nextTurn());
  EXPECT_EQ('c', nextTurn());
}

// A program that knows nothing of the queue and holds byte 0 keeps every
// queued node out; the wait ends at its limit. (Nothing is forked here.)
TEST_F(ListLockQueueTest, ByteZeroAloneKeepsNodesOut) {
  const int other = openLockFile();
  struct flock byteZero = writeLockOn(kListLockByte, 1);
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &byteZero), 0);
  const int node = openLockFile();
  EXPECT_FALSE(takeListLockInTurn(node, milliseconds(200), {}));
  ::close(other);
  EXPECT_TRUE(takeListLockInTurn(node, milliseconds(0), {}));
  ::close(node);
}

}  // namespace
}  // namespace callroll
