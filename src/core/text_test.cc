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

}  // namespace
}  // namespace callroll
