#include "run/alarm.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using testkit::FakePlatform;

TEST(Alarm, CyclesPerSetting) {
  struct Case {
    float alarm;
    int cycles;
  } const cases[] = {{0, 0}, {-3, 0}, {1, 6}, {2.5f, 8}, {0.1f, 6}, {1e30f, 1000}};
  for (const auto& c : cases) EXPECT_EQ(c.cycles, alarmCycles(c.alarm)) << c.alarm;
}

TEST(Alarm, ClearsTheScreenThenAlternatesTheTones) {
  FakePlatform fake;
  soundAlarm(1, fake.platform);
  EXPECT_EQ(std::vector<std::string>{"clear"}, fake.console.events);
  std::vector<std::string> expected;
  for (int cycle = 0; cycle < 6; ++cycle) {
    expected.push_back("3000 27462700ns");
    expected.push_back("3600 27462700ns");
  }
  expected.push_back("silence");
  EXPECT_EQ(expected, fake.speaker.events);
}

TEST(Alarm, NoToneWithoutAnAlarm) {
  FakePlatform fake;
  soundAlarm(0, fake.platform);
  EXPECT_EQ(std::vector<std::string>{"clear"}, fake.console.events);
  EXPECT_TRUE(fake.speaker.events.empty());
}

TEST(Alarm, StopsWhenTheProcessIsToldToEnd) {
  FakePlatform fake;
  fake.speaker.endAfterTones = 3;
  soundAlarm(5, fake.platform);
  EXPECT_EQ((std::vector<std::string>{"3000 27462700ns", "3600 27462700ns", "3000 27462700ns",
                                      "silence"}),
            fake.speaker.events);
}

}  // namespace
}  // namespace callroll
