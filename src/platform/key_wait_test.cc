#include "platform/key_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using End = KeyWaitResult::End;

class KeyWaitTest : public ::testing::Test {
 protected:
  // Looks that find each scripted key in turn, then nothing.
  KeyWaitResult waitWith(KeyWaitRules rules = {}) {
    return waitForKey(waiter, clock, rules, [&] {
      ++looks;
      if (keys.empty()) return KeyLook{};
      KeyLook look{keys.front()};
      keys.pop_front();
      return look;
    });
  }

  testkit::FakeClock clock;
  testkit::FakeWaiter waiter{clock};
  std::deque<std::string> keys;
  int looks = 0;
};

TEST_F(KeyWaitTest, SleepsBetweenLooksUntilAKey) {
  keys = {"", "", "S"};
  const KeyWaitResult result = waitWith();
  EXPECT_EQ(result.end, End::Key);
  EXPECT_EQ(result.key, "S");
  EXPECT_EQ(looks, 3);
  EXPECT_EQ(waiter.waits, 2);
}

TEST_F(KeyWaitTest, PersonGoneEndsItWithoutASleep) {
  const KeyWaitResult result = waitForKey(waiter, clock, {}, [] { return KeyLook{"", true}; });
  EXPECT_EQ(result.end, End::Gone);
  EXPECT_EQ(waiter.waits, 0);
}

// Nothing the look sees ends the wait (a silent console never reports its
// keyboard ended): the signal alone must.
TEST_F(KeyWaitTest, TerminationEndsItAtTheFirstSleep) {
  waiter.wake = Wake::Ending;
  EXPECT_EQ(waitWith().end, End::Gone);
  EXPECT_EQ(waiter.waits, 1);
}

TEST_F(KeyWaitTest, HangUpEndsItUnlessOnlyTheConsoleHasGone) {
  waiter.wake = Wake::HangUp;
  EXPECT_EQ(waitWith().end, End::Gone);
  EXPECT_EQ(waiter.waits, 1);

  keys = {"", "", "C"};
  EXPECT_EQ(waitWith({.hangUpEnds = false}).key, "C");
}

TEST_F(KeyWaitTest, GivesUpAfterTenMinutesOfLooking) {
  const KeyWaitResult result = waitWith();
  EXPECT_EQ(result.end, End::TimedOut);
  EXPECT_EQ(clock.elapsed, kLongestKeyWait);
  EXPECT_EQ(waiter.waits, kLongestKeyWait / kKeyLookInterval);
}

}  // namespace
}  // namespace callroll
