#include "core/text.h"

#include <gtest/gtest.h>

namespace callroll {
namespace {

TEST(Text, Fit) {
  EXPECT_EQ("abc  ", fit("abc", 5));
  EXPECT_EQ("abc", fit("abcdef", 3));
  EXPECT_EQ("", fit("abc", 0));
}

TEST(Text, UpperCaseTouchesAToZOnly) {
  EXPECT_EQ("ABC XYZ 7E", upperCase("abc xyz 7e"));
  EXPECT_EQ("\x82\xe9{@[`", upperCase("\x82\xe9{@[`"));
  EXPECT_EQ("Y", upperCase("y"));
}

TEST(Text, TrimmingRemovesBlanksOnly) {
  EXPECT_EQ("\tx", trimTrailingBlanks("\tx  "));
  EXPECT_EQ("x\t", trimLeadingBlanks("  x\t"));
  EXPECT_EQ("", trimTrailingBlanks("   "));
  EXPECT_EQ("", trimLeadingBlanks(""));
}

TEST(Text, NumberTextHasALeadingBlankUnlessNegative) {
  EXPECT_EQ(" 70", numberText(70));
  EXPECT_EQ(" 0", numberText(0));
  EXPECT_EQ("-3", numberText(-3));
}

// A descriptor number or a handle: digits alone, or nothing.
TEST(Text, WholeNumberIsDigitsAloneWithoutASign) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"0", 0},     {"7", 7},           {"0042", 42},        {"2147483647", 2147483647},
      {"", -1},     {"-0", -1},         {"-1", -1},          {"+1", -1},
      {"+0", -1},   {" 1", -1},         {"1 ", -1},          {"1x", -1},
      {"0x1", -1},  {"2147483648", -1}, {"99999999999", -1}, {"1.0", -1},
      {"\xb3", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(value, wholeNumber(text)) << text;
}

}  // namespace
}  // namespace callroll
