#include "platform/linux/storage/record_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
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
  // A child process that holds byte 0 until it is killed, or for hold;
  // returns its pid once the lock is held.
  pid_t holdByteZero(milliseconds hold = milliseconds::max()) const {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      const int fd = openLockFile();
      const bool held = lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(0), {});
      (void)!::write(ready[1], held ? "y" : "n", 1);
      if (hold != milliseconds::max()) {
        std::this_thread::sleep_for(hold);
        ::_exit(0);
      }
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

// Every signal's place in the mask, as a string of 0s and 1s.
std::string signalMask() {
  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask);
  std::string places;
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    places += sigismember(&mask, signalNumber) == 1 ? '1' : '0';
  }
  return places;
}

// Times this process went to sleep of its own accord: each blocking call,
// and each time an interrupted one was made again.
long sleepsSoFar() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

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

// The wait makes one request and keeps it: nothing interrupts it while the
// holder keeps the lock (a tick every 50 ms made a network file system
// cancel and renew the request each time), and it ends when the holder lets
// go, long before its limit.
TEST_F(RecordLockTest, AWaitSleepsInOneRequestUntilTheHolderLetsGo) {
  const pid_t holder = holdByteZero(milliseconds(600));
  EXPECT_EQ(inChild([&] {
              const int fd = openLockFile();
              const long sleepsBefore = sleepsSoFar();
              const auto start = std::chrono::steady_clock::now();
              if (!lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(60000), {})) {
                return 1;
              }
              const auto waited = std::chrono::steady_clock::now() - start;
              const long sleeps = sleepsSoFar() - sleepsBefore;
              if (waited < milliseconds(200) || waited > milliseconds(30000)) return 2;
              // One sleep in the request, and a few for the timer's own calls
              // at most; the ticking wait slept a dozen times.
              return sleeps <= 3 ? 0 : 10 + static_cast<int>(std::min(sleeps, 100L));
            }),
            0);
  ::waitpid(holder, nullptr, 0);
}

// The wait's look at the flags, with SIGTERM arriving just after it, before
// the wait's blocking request.
bool raisesAfterItsLook() {
  static bool looked = false;
  if (!looked) {
    looked = true;
    ::raise(SIGTERM);
    return false;
  }
  return toldToEndOrHungUp();
}

// A signal that ends the run ends the wait, however long its limit: one
// that arrives while the request is blocked interrupts it, and one that
// arrives just after the wait looked at the flags has the timer tick until
// the wait looks again. Either way the mask is left as the wait found it,
// and no tick is left behind.
TEST_F(RecordLockTest, AnEndingSignalEndsTheWaitWithinItsGrace) {
  const pid_t holder = holdByteZero();
  struct Case {
    const char* when;
    bool (*givesWay)();
    milliseconds grace;
  };
  for (const Case& each :
       {Case{"just before the request", raisesAfterItsLook, milliseconds(0)},
        Case{"while blocked", toldToEndOrHungUp, milliseconds(0)},
        Case{"while blocked, with grace", toldToEndOrHungUp, milliseconds(300)}}) {
    EXPECT_EQ(inChild([&] {
                installSignalHandlers();
                sigset_t other;
                sigemptyset(&other);
                sigaddset(&other, SIGUSR2);
                ::sigprocmask(SIG_BLOCK, &other, nullptr);
                const std::string maskBefore = signalMask();
                const pid_t signaller = ::fork();
                if (signaller == 0) {
                  if (each.givesWay == toldToEndOrHungUp) {
                    std::this_thread::sleep_for(milliseconds(100));
                    ::kill(::getppid(), SIGTERM);
                  }
                  ::_exit(0);
                }
                const int fd = openLockFile();
                const auto start = std::chrono::steady_clock::now();
                const bool had = lockWithin(fd, F_OFD_SETLK, writeLockOn(0, 1), milliseconds(20000),
                                            {each.givesWay, each.grace});
                const auto waited = std::chrono::steady_clock::now() - start;
                ::waitpid(signaller, nullptr, 0);
                if (had) return 1;
                if (waited < each.grace || waited > each.grace + milliseconds(3000)) return 2;
                if (signalMask() != maskBefore) return 3;
                return tickPending() ? 4 : 0;
              }),
              0)
        << each.when;
  }
  end(holder);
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
