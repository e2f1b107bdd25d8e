#include "core/lenient_number.h"

#include <gtest/gtest.h>

#include "core/run_failure.h"

namespace callroll {
namespace {

TEST(ReadNumber, Samples) {
  struct Case {
    std::string_view text;
    float value;
  } const cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42", 42},
      {"4 2", 42},
      {"\t1\r\n2", 12},
      {"-3", -3},
      {"+7", 7},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"20abc", 20},
      {"020", 20},
      {"20,25", 20},
      {"1E3", 1000},
      {"1e-2", 0.01f},
      {"2D2", 200},
      {"1.5d+1", 15},
      {"1E", 1},
      {"&H1F", 31},
      {"&hff", 255},
      {"&O17", 15},
      {"&o8", 0},
      {"&X1", 0},
      {"- 5", -5},
      {"14400", 14400},
      {"3.4E38", 3.4e38f},
      {"0.000001E-40", 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.value, readNumber(c.text)) << c.text;
}

// What a reading leaves unread is what a sysop's typing lost.
TEST(ReadNumber, PrefixTellsWhatWasLeftUnread) {
  struct Case {
    std::string_view text;
    float value;
    std::string_view unread;
  } const cases[] = {
      {"", 0, ""},          {"10", 10, ""},    {" 1 0 ", 10, ""},   {"1O", 1, "O"},
      {"20,25", 20, ",25"}, {"abc", 0, "abc"}, {"2.5x", 2.5f, "x"}, {"1E3 b", 1000, "b"},
      {"&H1FG", 31, "G"},   {"&X1", 0, "X1"},  {"Yes", 0, "Yes"},   {"-", 0, ""},
  };
  for (const auto& c : cases) {
    const NumberReading reading = readNumberPrefix(c.text);
    EXPECT_FLOAT_EQ(c.value, reading.value) << c.text;
    EXPECT_EQ(c.unread, c.text.substr(reading.used)) << c.text;
  }
}

TEST(ReadNumber, TooLargeIsOverflow) {
  for (std::string_view text : {"1E39", "-1D40", "99999999999999999999999999999999999999999"}) {
    try {
      readNumber(text);
      ADD_FAILURE() << text << " read without failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(kOverflow, failure.number()) << text;
    }
  }
}

TEST(RoundToWhole, NearestAndOverflow) {
  EXPECT_EQ(2400, roundToInt32(2400.4f));
  EXPECT_EQ(2, roundToInt32(2.5f));
  EXPECT_EQ(-3, roundToInt16(-3.2f));
  EXPECT_EQ(32767, roundToInt16(32767));
  EXPECT_THROW(roundToInt16(32768), RunFailure);
  EXPECT_THROW(roundToInt32(3e9f), RunFailure);
  EXPECT_EQ(-2147483648, roundToInt32(-2147483648.0f));
}

}  // namespace
}  // namespace callroll
