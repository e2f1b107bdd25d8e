#include "core/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_failure.h"

namespace callroll {
namespace {

std::vector<std::string> allLines(std::string_view bytes) {
  TextLines lines(bytes);
  std::vector<std::string> read;
  while (!lines.atEnd()) read.emplace_back(lines.next());
  return read;
}

using Lines = std::vector<std::string>;

TEST(TextLines, EveryLineEndReadsAlike) {
  const Lines expected = {"one", "", "three"};
  EXPECT_EQ(expected, allLines("one\r\n\r\nthree\r\n"));
  EXPECT_EQ(expected, allLines("one\r\rthree\r"));
  EXPECT_EQ(expected, allLines("one\n\nthree\n"));
  EXPECT_EQ(expected, allLines("one\r\n\nthree"));
}

TEST(TextLines, Conventions) {
  struct Case {
    std::string_view bytes;
    Lines lines;
  } const cases[] = {
      {"", {}},
      {"last line without an end", {"last line without an end"}},
      {std::string_view("a\0b\r\n", 5), {"ab"}},
      {"before\x1a"
       "after\r\n",
       {"before"}},
      {"one\r\n\x1a\r\nnever", {"one"}},
      {"\n\r", {"", ""}},
      {"  blanks stay  \r\n", {"  blanks stay  "}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, allLines(c.bytes)) << c.bytes;
}

TEST(TextLines, ReadingPastTheEndIsFailure62) {
  const std::string_view file = "only\r\n";
  TextLines lines(file);
  lines.next();
  try {
    lines.next();
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(62, failure.number());
  }
}

TEST(AppendOffset, AMarkInTheLast128BytesIsWrittenOver) {
  EXPECT_EQ(0u, appendOffset(""));
  EXPECT_EQ(5u, appendOffset("line\n"));
  EXPECT_EQ(5u, appendOffset("line\n\x1a"));
  EXPECT_EQ(5u, appendOffset("line\n\x1a junk \x1a"));
  const std::string farMark = "\x1a" + std::string(128, 'x');
  EXPECT_EQ(farMark.size(), appendOffset(farMark));
  const std::string nearMark = "\x1a" + std::string(127, 'x');
  EXPECT_EQ(0u, appendOffset(nearMark));
}

}  // namespace
}  // namespace callroll
