// Reads by path again after ESTALE. A local file system never answers it,
// so the retry is shown here with reads that answer as a network one does;
// the GlusterFS test bed (tests/network_volume/) provokes the real thing.

#include "platform/linux/storage/file_reading.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace callroll {
namespace {

struct StaleCase {
  int staleAnswers;  // ESTALE answers before the read's own answer
  int lastAnswer;    // what the read answers then
  int expected;
  int attemptsMade;
};

TEST(FileReading, AStaleReadIsMadeAgainABoundedNumberOfTimes) {
  const StaleCase cases[] = {
      {0, 0, 0, 1},
      {1, 0, 0, 2},
      {kStaleReadAttempts - 1, 0, 0, kStaleReadAttempts},
      {kStaleReadAttempts - 1, ENOENT, ENOENT, kStaleReadAttempts},
      {kStaleReadAttempts, 0, ESTALE, kStaleReadAttempts},
      {0, EACCES, EACCES, 1},
  };
  for (const StaleCase& row : cases) {
    SCOPED_TRACE(testing::Message() << row.staleAnswers << " stale, then " << row.lastAnswer);
    int attempts = 0;
    const int answer = readAgainWhileStale("CALLERS.ANS", [&] {
      ++attempts;
      return attempts <= row.staleAnswers ? ESTALE : row.lastAnswer;
    });
    EXPECT_EQ(row.expected, answer);
    EXPECT_EQ(row.attemptsMade, attempts);
  }
}

}  // namespace
}  // namespace callroll
