#include "platform/linux/storage/record_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/linux/process/signals.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using std::chrono::milliseconds;
using testkit::inChild;

class RecordLockTest : public ::testing::Test {
 protected:
  int openLockFile() const {
    return ::open(dir_.file("list.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  // A child process that holds byte 0 until it is killed; returns its pid
  // once the lock is held.
  pid_t holdByteZero() const {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      const int fd = openLockFile();
      const bool held = lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(0), {});
      (void)!::write(ready[1], held ? "y" : "n", 1);
      for (;;) ::pause();
    }
    char held = 0;
    EXPECT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
    return holder;
  }
  static void end(pid_t holder) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }

  testkit::ScopedTempDir dir_;
};

bool tickPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, lockTimerSignal()) == 1;
}

TEST_F(RecordLockTest, AFreeLockIsTakenAndKeepsOthersOut) {
  const int fd = openLockFile();
  ASSERT_TRUE(lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(0), {}));
  const int other = openLockFile();
  EXPECT_FALSE(lockWithin(other, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(0), {}));
  // Another byte of the same file is a lock of its own.
  EXPECT_TRUE(lockWithin(other, F_OFD_SETLK, writeLockOn(1, 1), milliseconds(0), {}));
  ::close(fd);
  ::close(other);
}

// The wait blocks in the kernel with the timer ticking: it ends at its
// limit, the lock not had, and no tick of its timer is left to interrupt
// what the run does next, nor does one end the process.
TEST_F(RecordLockTest, AWaitEndsAtItsLimitLeavingNoTickBehind) {
  const pid_t holder = holdByteZero();
  EXPECT_EQ(inChild([&] {
              const int fd = openLockFile();
              const auto start = std::chrono::steady_clock::now();
              if (lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(300), {})) return 1;
              if (std::chrono::steady_clock::now() - start < milliseconds(300)) return 2;
              if (tickPending()) return 3;
              // A tick arriving later still only interrupts.
              ::raise(lockTimerSignal());
              return 0;
            }),
            0);
  end(holder);
}

// The lock passes to the waiter when its holder goes, however long the
// wait's limit.
TEST_F(RecordLockTest, AWaiterTakesTheLockWhenItsHolderLetsGo) {
  const pid_t holder = holdByteZero();
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(200));
    end(holder);
  });
  const int fd = openLockFile();
  EXPECT_TRUE(lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(60000), {}));
  release.join();
  EXPECT_FALSE(tickPending());
  ::close(fd);
}

// Told to give way, a wait lasts its grace at most; with no grace it ends at
// the next look.
TEST_F(RecordLockTest, AWaitThatGivesWayEndsWithinItsGrace) {
  const pid_t holder = holdByteZero();
  for (const milliseconds grace : {milliseconds(0), milliseconds(250)}) {
    EXPECT_EQ(inChild([&] {
                const int fd = openLockFile();
                const auto start = std::chrono::steady_clock::now();
                const GivingWay always{[] { return true; }, grace};
                if (lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(60000), always)) {
                  return 1;
                }
                return std::chrono::steady_clock::now() - start < milliseconds(20000) ? 0 : 2;
              }),
              0)
        << grace.count();
  }
  end(holder);
}

}  // namespace
}  // namespace callroll
