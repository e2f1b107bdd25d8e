#include "bulletin/caller_entry_format.h"

#include <gtest/gtest.h>

#include "core/cp437_utf8.h"
#include "core/run_failure.h"
#include "core/text.h"

namespace callroll {
namespace {

CallerInfo sampleCaller() {
  CallerInfo caller;
  caller.speedText = "2400";
  caller.nodeText = "1";
  caller.levelText = "20";
  caller.uploadsText = "5";
  caller.downloadsText = "7";
  caller.name = std::string(24, ' ');
  caller.place = std::string(19, ' ');
  return caller;
}

CallerEntry formatWith(float column1, float column2, CallerInfo caller = sampleCaller()) {
  RunConfig config;
  config.column1Choice = column1;
  config.column2Choice = column2;
  return formatCallerEntry(config, caller, LocalTime{1, 5, 21, 5});
}

TEST(FifthColumn, Choices) {
  struct Case {
    float choice;
    std::string speed;
    std::string downloads;
    std::string header;
    std::string text;
  } const cases[] = {
      {1, "2400", "", "Baud", " 2400"},  {1, "300", "", "Baud", " 300 "},
      {1, "9600", "", "Baud", " 9600"},  {1, "19200", "", "Baud", " 19.2"},
      {1, "14400", "", "Baud", " 14.4"}, {1, "0", "", "Baud", "  0  "},
      {0, "2400", "", "Baud", " 2400"},  {-2, "", "", "Baud", "     "},
      {2, "2400", "", "Baud", "Lockd"},  {3, "", "7", "D/ls", "  7  "},
      {3, "", "123", "D/ls", " 123 "},   {3, "", "12345", "D/ls", " 1234"},
      {5, "2400", "", "Baud", "2400 "},  {1.5f, "2400", "", "Baud", "2400 "},
      {5, "12", "", "Baud", " 12  "},
  };
  for (const auto& c : cases) {
    CallerInfo caller = sampleCaller();
    caller.speedText = c.speed;
    caller.downloadsText = c.downloads;
    const CallerEntry entry = formatWith(c.choice, 1, caller);
    EXPECT_EQ(c.header, entry.column1Header) << c.choice << " " << c.speed;
    EXPECT_EQ(c.text, entry.column1Text) << c.choice << " " << c.speed;
  }
  EXPECT_EQ("U/ls", formatWith(4, 1).column1Header);
  EXPECT_EQ("  5  ", formatWith(4, 1).column1Text);
}

// Above 9600 the column reads in kilobits with one decimal, cut from the
// speed's text; from a million up in megabits, cut from its number. Each
// field is five characters.
TEST(FifthColumn, FastSpeedsReadInKilobitsThenMegabits) {
  const struct {
    std::string speed;
    std::string text;
  } cases[] = {
      {"9601", " 96.0"},        {"57600", " 57.6"},     {"99999", " 99.9"},
      {"100000", "100.0"},      {"115200", "115.2"},    {"230400", "230.4"},
      {"921600", "921.6"},      {"999999", "999.9"},    {"115200bps", "115.2"},
      {"1000000", " 1.0M"},     {"2500000", " 2.5M"},   {"1.5E6", " 1.5M"},
      {"9999999", " 9.9M"},     {"10000000", "10.0M"},  {"12345678", "12.3M"},
      {"100000000", " 100M"},   {"987654321", " 987M"}, {"1000000000", ">999M"},
      {"99999999999", ">999M"},
  };
  for (const auto& [speed, text] : cases) {
    CallerInfo caller = sampleCaller();
    caller.speedText = speed;
    EXPECT_EQ(text, formatWith(1, 1, caller).column1Text) << speed;
  }
}

TEST(FifthColumn, ASpeedTooLargeIsOverflow) {
  CallerInfo caller = sampleCaller();
  caller.speedText = "1E39";
  EXPECT_THROW(formatWith(1, 1, caller), RunFailure);
}

TEST(SixthColumn, Choices) {
  struct Case {
    float choice;
    std::string node;
    std::string header;
    std::string text;
  } const cases[] = {
      {1, "1", "Node", "  1 "},    {1, "12", "Node", " 12 "},    {1, "123", "Node", "123 "},
      {1, "1234", "Node", "1234"}, {1, "12345", "Node", "1234"}, {1, "", "Node", "    "},
      {1, " 7", "Node", "   7"},   {0, "1", "Node", "  1 "},     {9, "1", "Node", "  1 "},
  };
  for (const auto& c : cases) {
    CallerInfo caller = sampleCaller();
    caller.nodeText = c.node;
    const CallerEntry entry = formatWith(1, c.choice, caller);
    EXPECT_EQ(c.header, entry.column2Header) << c.node;
    EXPECT_EQ(c.text, entry.column2Text) << "'" << c.node << "'";
  }
  EXPECT_EQ("Levl", formatWith(1, 2).column2Header);
  EXPECT_EQ(" 20 ", formatWith(1, 2).column2Text);
  EXPECT_EQ("U/ls", formatWith(1, 3).column2Header);
  EXPECT_EQ("  5 ", formatWith(1, 3).column2Text);
  EXPECT_EQ("D/ls", formatWith(1, 4).column2Header);
  EXPECT_EQ("  7 ", formatWith(1, 4).column2Text);
}

TEST(DateText, Samples) {
  struct Case {
    int month, day;
    std::string text;
  } const cases[] = {{9, 1, "Sept. 1"},
                     {12, 25, " Dec.25"},
                     {1, 5, " Jan. 5"},
                     {9, 30, "Sept.30"},
                     {2, 10, " Feb.10"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, dateText({c.month, c.day, 0, 0}));
}

TEST(TimeText, Samples) {
  struct Case {
    int hour, minute;
    std::string text;
  } const cases[] = {{0, 15, "12:15a"},  {9, 5, " 9:05a"}, {12, 0, "12:00p"},  {13, 7, " 1:07p"},
                     {23, 59, "11:59p"}, {0, 0, "12:00a"}, {12, 59, "12:59p"}, {10, 30, "10:30a"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, timeText({1, 1, c.hour, c.minute}));
}

TEST(FormatCallerEntry, CallerTextIsMadeSafe) {
  CallerInfo caller = sampleCaller();
  caller.name = fit("EVIL\x1b[2J\x07\xc8\xff\x7f\x1a", 24);
  caller.place = std::string("TOWN\r\n") + std::string(13, ' ');
  caller.nodeText = "\x1b[";
  const CallerEntry entry = formatWith(1, 1, caller);
  EXPECT_EQ("EVIL [2J" + std::string(16, ' '), entry.name);
  EXPECT_EQ("TOWN  " + std::string(13, ' '), entry.place);
  EXPECT_EQ("  [ ", entry.column2Text);
  EXPECT_EQ("\x82\x9a ok", listSafe("\x82\x9a ok"));
}

// Converted text is caller text too: a bottom-border corner or a no-break
// space typed in UTF-8 becomes the bytes 200 and 255, and those become blanks.
TEST(FormatCallerEntry, CallerTextIsMadeSafeAfterItsConversion) {
  CallerInfo caller = sampleCaller();
  caller.name = fit(cp437FromUtf8("A\xE2\x95\x9A\xC2\xA0"
                                  "B \xC3\xA9"),
                    24);
  EXPECT_EQ("A  B \x82" + std::string(18, ' '), formatWith(1, 1, caller).name);
}

}  // namespace
}  // namespace callroll
