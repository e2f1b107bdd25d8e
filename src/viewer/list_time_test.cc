/*
 * Compares both text forms of a ListTime with literal strings, row by row.
 */
#include "viewer/list_time.h"

#include <gtest/gtest.h>

namespace callroll {
namespace {

TEST(ListTime, Iso8601WithItsOffsetAndTheShortForm) {
  // The rows take the edges: a leap second, an offset west of UTC, one that isn't whole hours (345
  // = 5 * 60 + 45, so +05:45) and a year of three digits, which is padded.
  const struct {
    ListTime time;
    const char* iso;
    const char* shortForm;
  } rows[] = {
      {{2027, 1, 4, 13, 5, 9, 0}, "2027-01-04T13:05:09+00:00", "2027-01-04 13:05 +00:00"},
      {{2026, 12, 31, 23, 59, 60, 60}, "2026-12-31T23:59:60+01:00", "2026-12-31 23:59 +01:00"},
      {{2027, 7, 1, 0, 0, 0, -570}, "2027-07-01T00:00:00-09:30", "2027-07-01 00:00 -09:30"},
      {{2027, 3, 9, 8, 7, 6, 345}, "2027-03-09T08:07:06+05:45", "2027-03-09 08:07 +05:45"},
      {{999, 2, 3, 4, 5, 6, 0}, "0999-02-03T04:05:06+00:00", "0999-02-03 04:05 +00:00"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.iso, isoListTime(row.time)) << row.iso;
    EXPECT_EQ(row.shortForm, shortListTime(row.time)) << row.iso;
  }
}

}  // namespace
}  // namespace callroll
