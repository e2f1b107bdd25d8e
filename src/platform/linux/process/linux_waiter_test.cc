/*
 * Times LinuxWaiter's waits and pauses against bounds with wide margins. The fixture's tests give
 * the waiter pipes as its keyboard and line; the signal tests each run in a child process, because
 * the flags the handlers set are not cleared again and would end the waits of later tests. A child
 * answers through its exit status, 0 for a pass and another number for the check that failed.
 * Where a signal has to come during a wait, the child first writes a byte to a pipe, and the
 * parent sends the signal once it has read it.
 */
#include "platform/linux/process/linux_waiter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/linux/process/signals.h"
#include "support/in_child.h"

namespace callroll {
namespace {

using callroll::testkit::inChild;

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Bounds far from any limit a working wait comes near, so that a slow
// machine never fails a test: a wait that should end early ends within
// kPrompt of a kLong limit; a wait that should last its limit lasts at least
// that long, which ppoll guarantees.
constexpr milliseconds kLong = seconds(10);
constexpr milliseconds kPrompt = seconds(5);
constexpr milliseconds kShort = milliseconds(150);

// The cast drops fractions: 150.9 ms counts as 150 and still meets kShort, while 149.9 counts as
// 149 and does not.
milliseconds timed(const std::function<void()>& wait) {
  const auto start = Clock::now();
  wait();
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

struct Pipe {
  Pipe() { pipe2(ends, O_CLOEXEC); }
  ~Pipe() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // A copy would close the same two descriptor numbers a second time.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return ends[0]; }
  // The negation is there because GCC warns of an unused write result even under a plain cast to
  // void.
  void put() const { (void)!::write(ends[1], "x", 1); }

  int ends[2] = {-1, -1};
};

// Runs body in a child that has installed the signal handlers, sends it
// signalNumber once it reports ready (a byte on the pipe it is handed), and
// answers its exit status.
int signalledChild(int signalNumber, const std::function<int(const Pipe& ready)>& body) {
  Pipe ready;
  const pid_t child = fork();
  if (child == 0) {
    installSignalHandlers();
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run and be flushed twice.
    _exit(body(ready));
  }
  char byte = 0;
  // The byte is written ahead of the wait, so the signal may land just before the child sleeps or
  // during it; the outcome must be the same.
  if (::read(ready.readEnd(), &byte, 1) == 1) kill(child, signalNumber);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by SIGTERM (15) gives 143, distinct from the 0 or 1 a body returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class WaiterTest : public ::testing::Test {
 protected:
  Pipe keyboard;
  Pipe line;
  // The waiter's lambda reads this member afresh at each wait, so a test can withdraw the line by
  // changing it.
  int portFd = line.readEnd();
  LinuxWaiter waiter{[this] { return keyboard.readEnd(); }, [this] { return portFd; }};
};

TEST_F(WaiterTest, KeyEndsTheWait) {
  keyboard.put();
  EXPECT_LT(timed([&] { waiter.waitForInput(kLong); }), kPrompt);
}

TEST_F(WaiterTest, CallerInputEndsTheWait) {
  line.put();
  EXPECT_LT(timed([&] { waiter.waitForInput(kLong); }), kPrompt);
}

TEST_F(WaiterTest, InputArrivingDuringTheWaitEndsIt) {
  std::thread caller([&] {
    std::this_thread::sleep_for(milliseconds(50));
    line.put();
  });
  EXPECT_LT(timed([&] { waiter.waitForInput(kLong); }), kPrompt);
  // Destroying a thread not yet joined would terminate the test program.
  caller.join();
}

TEST_F(WaiterTest, WithoutInputTheWaitLastsItsLimit) {
  EXPECT_GE(timed([&] { waiter.waitForInput(kShort); }), kShort);
}

TEST_F(WaiterTest, WithdrawnDescriptorIsNotWatched) {
  line.put();
  portFd = -1;  // as for a line that has hung up: readable for ever
  EXPECT_GE(timed([&] { waiter.waitForInput(kShort); }), kShort);
}

TEST_F(WaiterTest, PauseLastsItsLength) {
  keyboard.put();
  EXPECT_GE(timed([&] { waiter.pause(kShort); }), kShort);
}

TEST(WaiterSignalTest, TerminationAlreadyRequestedEndsEveryWaitAtOnce) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              // The handler has run by the time raise returns, so the flag is set before the first
              // wait.
              raise(SIGTERM);
              LinuxWaiter waiter([] { return -1; }, [] { return -1; });
              Wake first = Wake::Input;
              Wake second = Wake::Input;
              const auto waited = timed([&] {
                first = waiter.waitForInput(kLong);
                second = waiter.waitForInput(kLong);
                // One call sleeping out its 10 s would take the sum past kPrompt's 5 s.
                waiter.pause(kLong);
              });
              if (first != Wake::Ending || second != Wake::Ending) return 2;
              return waited < kPrompt ? 0 : 1;
            }),
            0);
}

TEST(WaiterSignalTest, TerminationDuringTheWaitEndsIt) {
  // Each signal gets a fresh child, since the first would leave the termination flag set.
  for (int signalNumber : {SIGTERM, SIGINT}) {
    EXPECT_EQ(signalledChild(signalNumber,
                             [](const Pipe& ready) {
                               LinuxWaiter waiter([] { return -1; }, [] { return -1; });
                               ready.put();
                               Wake wake = Wake::Input;
                               const auto waited =
                                   timed([&] { wake = waiter.waitForInput(kLong); });
                               return wake == Wake::Ending && waited < kPrompt ? 0 : 1;
                             }),
              0)
        << "signal " << signalNumber;
  }
}

TEST(WaiterSignalTest, TerminationDuringAPauseEndsIt) {
  EXPECT_EQ(signalledChild(SIGTERM,
                           [](const Pipe& ready) {
                             LinuxWaiter waiter([] { return -1; }, [] { return -1; });
                             ready.put();
                             return timed([&] { waiter.pause(kLong); }) < kPrompt ? 0 : 1;
                           }),
            0);
}

TEST(WaiterSignalTest, HangUpEndsOneWaitOnlyAndNoPause) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              raise(SIGHUP);
              LinuxWaiter waiter([] { return -1; }, [] { return -1; });
              Wake wake = Wake::Input;
              if (timed([&] { wake = waiter.waitForInput(kLong); }) >= kPrompt) return 1;
              if (wake != Wake::HangUp) return 4;
              // Later waits sleep: on a serial device the run goes on.
              if (timed([&] { wake = waiter.waitForInput(kShort); }) < kShort) return 2;
              if (wake != Wake::HangUp) return 5;
              if (timed([&] { waiter.pause(kShort); }) < kShort) return 3;
              return 0;
            }),
            0);
}

TEST(WaiterSignalTest, HangUpDuringAPauseDoesNotShortenIt) {
  EXPECT_EQ(signalledChild(SIGHUP,
                           [](const Pipe& ready) {
                             LinuxWaiter waiter([] { return -1; }, [] { return -1; });
                             ready.put();
                             // Longer than kShort, giving the signal time to land while the pause
                             // still has a good part left to lose.
                             const milliseconds length(500);
                             return timed([&] { waiter.pause(length); }) >= length ? 0 : 1;
                           }),
            0);
}

}  // namespace
}  // namespace callroll
