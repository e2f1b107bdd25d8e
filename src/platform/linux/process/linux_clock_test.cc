/*
 * Checks the local time under three zones, each compared with UTC shifted by a fixed offset.
 */
#include "platform/linux/process/linux_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace callroll {
namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied, since setenv may overwrite what getenv points at.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Makes the C library drop the test's zone too.
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

bool sameTime(const LocalTime& time, std::time_t utcSeconds, int offsetHours) {
  // Read as UTC, the shifted seconds give the zone's wall clock without TZ: 23:00 at offset 14
  // becomes 13:00 the next day.
  const std::time_t shifted = utcSeconds + offsetHours * 3600;
  std::tm expected{};
  gmtime_r(&shifted, &expected);
  return time.month == expected.tm_mon + 1 && time.day == expected.tm_mday &&
         time.hour == expected.tm_hour && time.minute == expected.tm_min;
}

TEST(LinuxClockTest, LocalTimeFollowsTz) {
  LinuxClock clock;
  // POSIX counts west as positive, so EAST-14 is 14 hours ahead of UTC.
  const struct {
    const char* zone;
    int offsetHours;
  } rows[] = {{"UTC0", 0}, {"EAST-14", 14}, {"WEST11", -11}};
  for (const auto& row : rows) {
    ScopedTimeZone zone(row.zone);
    // The minute may turn during the call, so either reading may match.
    const std::time_t before = std::time(nullptr);
    const LocalTime time = clock.localTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(sameTime(time, before, row.offsetHours) || sameTime(time, after, row.offsetHours))
        << row.zone;
  }
}

}  // namespace
}  // namespace callroll
