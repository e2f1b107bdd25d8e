#include "bulletin/caller_entry_format.h"

#include "config/built_in_words.h"
#include "core/lenient_number.h"
#include "core/text.h"

namespace callroll {
namespace {

// The first count characters of text from start, fitted to count.
std::string charactersOf(std::string_view text, std::size_t start, std::size_t count) {
  return fit(text.substr(std::min(start, text.size()), count), count);
}

// The speed as the fifth column shows it. Up to 9600 the text itself after a
// blank; above that, kilobits with one decimal cut from the text: up to
// 99999 a blank, its first two characters, a full stop and its third (14400
// gives " 14.4"), and from 100000 to 999999 its first three, a full stop and
// its fourth (115200 gives "115.2"). From a million up, megabits cut from the
// number itself, whose text would not fit: " d.dM" for seven digits, "dd.dM"
// for eight, " dddM" for nine, and ">999M" above that.
std::string speedForm(const std::string& speedText) {
  const float speed = readNumber(speedText);
  if (speed <= 9600) return " " + speedText;
  if (speed < 100000) {
    return " " + charactersOf(speedText, 0, 2) + "." + charactersOf(speedText, 2, 1);
  }
  if (speed < 1000000) {
    return charactersOf(speedText, 0, 3) + "." + charactersOf(speedText, 3, 1);
  }
  if (speed >= 1e9F) return ">999M";
  const std::string digits = std::to_string(static_cast<long>(speed));
  switch (digits.size()) {
    case 7:
      return " " + digits.substr(0, 1) + "." + digits.substr(1, 1) + "M";
    case 8:
      return digits.substr(0, 2) + "." + digits.substr(2, 1) + "M";
    default:
      return " " + digits.substr(0, 3) + "M";
  }
}

// The fifth column: its heading and its 5-character field.
void fifthColumn(float choice, const CallerInfo& caller, CallerEntry& entry) {
  entry.column1Header = choice == 3 ? "D/ls" : choice == 4 ? "U/ls" : "Baud";
  std::string value;
  if (choice == 2) {
    value = "Lockd";
  } else if (choice == 3) {
    value = " " + caller.downloadsText;
  } else if (choice == 4) {
    value = " " + caller.uploadsText;
  } else if (choice <= 1) {
    value = speedForm(caller.speedText);
  } else {
    value = caller.speedText;
  }
  if (value.size() < 4) value = " " + value;
  entry.column1Text = fit(value, 5);
}

// The sixth column: its heading and its 4-character field, the value centred
// as far as three characters allow.
void sixthColumn(float choice, const CallerInfo& caller, CallerEntry& entry) {
  const std::string* value = &caller.nodeText;
  entry.column2Header = "Node";
  if (choice == 2) {
    entry.column2Header = "Levl";
    value = &caller.levelText;
  } else if (choice == 3) {
    entry.column2Header = "U/ls";
    value = &caller.uploadsText;
  } else if (choice == 4) {
    entry.column2Header = "D/ls";
    value = &caller.downloadsText;
  }
  const std::string_view trimmed = trimLeadingBlanks(*value);
  std::string field;
  switch (trimmed.size()) {
    case 3:
      field = *value + " ";
      break;
    case 2:
      field = " " + *value + " ";
      break;
    case 1:
      field = "  " + *value + " ";
      break;
    default:
      field = std::string(trimmed);
      break;
  }
  entry.column2Text = fit(field, 4);
}

std::string twoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

std::string listSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 200 || byte == 255) c = ' ';
  }
  return safe;
}

std::string dateText(const LocalTime& now) {
  std::string month(*builtInWord(WordGroup::Months, static_cast<float>(now.month)));
  if (month[0] != 'S') month = " " + month;
  std::string day = twoDigits(now.day);
  if (day[0] == '0') day[0] = ' ';
  return month + "." + day;
}

std::string timeText(const LocalTime& now) {
  int hour = now.hour;
  char suffix = 'a';
  if (hour > 12) {
    hour -= 12;
    suffix = 'p';
  }
  if (hour == 12) suffix = 'p';
  if (hour == 0) hour = 12;
  std::string text = fit(std::to_string(hour) + ":" + twoDigits(now.minute) + suffix, 6);
  if (hour < 10) text = fit(" " + text, 6);
  return text;
}

CallerEntry formatCallerEntry(const RunConfig& config, const CallerInfo& caller,
                              const LocalTime& now) {
  CallerEntry entry;
  entry.name = listSafe(caller.name);
  entry.place = listSafe(caller.place);
  entry.dateText = dateText(now);
  entry.timeText = timeText(now);
  fifthColumn(config.column1Choice, caller, entry);
  sixthColumn(config.column2Choice, caller, entry);
  entry.column1Text = listSafe(entry.column1Text);
  entry.column2Text = listSafe(entry.column2Text);
  return entry;
}

}  // namespace callroll
