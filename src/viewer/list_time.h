#pragma once

// When a bulletin's list was last written: the bulletin's modification time
// in the viewer's local time, as ISO 8601 with its offset from UTC for JSON
// and a page's <time> element, and in short for a reader.

#include <string>

namespace callroll {

struct ListTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;         // 0 to 60 (a leap second)
  int offsetMinutes = 0;  // local time minus UTC, east positive
};

// "2027-01-04T13:05:09+01:00"; an offset of 0 is "+00:00".
std::string isoListTime(const ListTime& time);

// "2027-01-04 13:05 +01:00", for the page's reader.
std::string shortListTime(const ListTime& time);

}  // namespace callroll
