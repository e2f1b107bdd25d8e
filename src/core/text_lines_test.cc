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

// The rest of a reading, line by line.
Lines restOf(TextLines& lines) {
  Lines read;
  while (!lines.atEnd()) read.emplace_back(lines.next());
  return read;
}

// A line of a length known beforehand is passed over exactly where next()
// would hand it out with a CR LF end, and nowhere else: texts with every
// kind of line end, a CR or an LF inside lines shorter and longer than a
// block of the search, NULs dropped and lines without an end, each tried at
// every line and with every length.
TEST(TextLines, ALineOfAKnownLengthIsPassedOverAsNextReadsIt) {
  std::vector<std::string> texts = {"ABC\r\nDEF\r\n",
                                    "ABC\nDEF\r\n",
                                    "ABC\rDEF\r\n",
                                    "A\rC\r\nD\r\n",
                                    "A\nC\r\n",
                                    "ABC\r",
                                    "ABC",
                                    std::string("AB\0C\r\nD", 7),
                                    "\r\n\r\nX\r\n",
                                    "A\r\nBBB\r\nC\nD",
                                    "ABC\r\n\x1a\r\n"};
  const std::string longLine(40, 'x');
  texts.push_back(longLine + "\r\n" + longLine + "\r\n");
  for (std::size_t place = 0; place < longLine.size(); ++place) {
    for (const char lineEnd : {'\r', '\n'}) {
      std::string inside = longLine;
      inside[place] = lineEnd;
      texts.push_back(inside + "\r\n" + longLine + "\r\n");
    }
  }
  for (const std::string& text : texts) {
    const Lines expected = allLines(text);
    for (std::size_t before = 0; before <= expected.size(); ++before) {
      for (std::size_t length = 0; length <= longLine.size() + 2; ++length) {
        TextLines lines(text);
        for (std::size_t line = 0; line < before; ++line) lines.next();
        const std::size_t offset = lines.offset();
        const bool crLfNext = before < expected.size() && expected[before].size() == length &&
                              lines.text().substr(offset + length, 2) == "\r\n";
        const bool passed = lines.passCrLfLine(length);
        ASSERT_EQ(crLfNext, passed)
            << testing::PrintToString(text) << " line " << before << " length " << length;
        const Lines rest(expected.begin() + static_cast<std::ptrdiff_t>(before + (passed ? 1 : 0)),
                         expected.end());
        ASSERT_EQ(rest, restOf(lines))
            << testing::PrintToString(text) << " line " << before << " length " << length;
      }
    }
  }
}

TEST(TextLines, RewindReadsTheLinesFromThereAgain) {
  const std::string_view text = "one\r\ntwo\nthree\rfour\r\n\nsix";
  const Lines expected = allLines(text);
  TextLines lines(text);
  std::vector<std::size_t> offsets;
  while (!lines.atEnd()) {
    offsets.push_back(lines.offset());
    lines.next();
  }
  for (std::size_t line = offsets.size(); line-- > 0;) {
    lines.rewind(offsets[line]);
    EXPECT_EQ(Lines(expected.begin() + static_cast<std::ptrdiff_t>(line), expected.end()),
              restOf(lines))
        << "from line " << line;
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
