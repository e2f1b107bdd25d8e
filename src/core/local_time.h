#pragma once

// The local date and time of a call, as the caller's line of the list gives
// it: a plain value, which the clock makes and the entry formatter reads.

namespace callroll {

struct LocalTime {
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
};

}  // namespace callroll
