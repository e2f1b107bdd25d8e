/*
 * Builds both text forms of a ListTime from shared pieces for the date and the offset; the fields
 * are taken as they stand, without a check of their ranges.
 */
#include "viewer/list_time.h"

#include <cstdlib>

namespace callroll {
namespace {

std::string twoDigits(int value) {
  // For values from 0 up; of three digits the last two stay, so 123 gives "23".
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string date(const ListTime& time) {
  std::string year = std::to_string(time.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + "-" + twoDigits(time.month) + "-" + twoDigits(time.day);
}

std::string offset(const ListTime& time) {
  // The sign is written apart, so that quotient and remainder are both positive: -570 gives 570,
  // then 9 and 30, hence "-09:30".
  const int minutes = std::abs(time.offsetMinutes);
  return (time.offsetMinutes < 0 ? "-" : "+") + twoDigits(minutes / 60) + ":" +
         twoDigits(minutes % 60);
}

}  // namespace

std::string isoListTime(const ListTime& time) {
  return date(time) + "T" + twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" +
         twoDigits(time.second) + offset(time);
}

std::string shortListTime(const ListTime& time) {
  return date(time) + " " + twoDigits(time.hour) + ":" + twoDigits(time.minute) + " " +
         offset(time);
}

}  // namespace callroll
