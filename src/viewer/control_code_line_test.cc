#include "viewer/control_code_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::kEsc;

const std::string kTitleLine = " /  title  \\\r\n";
const std::string kBlanks(11, ' ');

// The colour variant's control code line with head code H, as the format has it.
std::string colourLine(const std::string& headCode) {
  const std::string esc(kEsc);
  return esc + "[2J" + esc + "[s" + headCode + esc + "[u" + kBlanks;
}

struct LineRow {
  const char* name;
  std::string firstLine;  // without its line end
  std::string shown;      // the line as --codes=show gives it
};

TEST(ControlCodeLine, ShownAsTextOrSkipped) {
  const LineRow rows[] = {
      {"colour {NS", colourLine("{NS"), "^[[2J^[[s{NS^[[u" + kBlanks},
      {"colour 5 16", colourLine(byte(5) + byte(16)), "^[[2J^[[s^E^P^[[u" + kBlanks},
      {"colour blank", colourLine(" "), "^[[2J^[[s ^[[u" + kBlanks},
      {"colour empty", colourLine(""), "^[[2J^[[s^[[u" + kBlanks},
      {"plain {PB", "{PB" + byte(12), "{PB^L"},
      {"plain 2", byte(2) + byte(12), "^B^L"},
      {"plain 12", byte(12) + byte(12), "^L^L"},
      {"plain empty", byte(12), "^L"},
  };
  for (const LineRow& row : rows) {
    const std::string file = row.firstLine + "\r\n" + kTitleLine;
    EXPECT_EQ(row.firstLine.size() + 2, controlCodeLineLength(file)) << row.name;
    EXPECT_TRUE(bytesEqual(row.shown + "\r\n" + kTitleLine,
                           withControlCodeLine(file, ControlCodeLine::Show)))
        << row.name;
    EXPECT_TRUE(bytesEqual(kTitleLine, withControlCodeLine(file, ControlCodeLine::Skip)))
        << row.name;
  }
}

TEST(ControlCodeLine, LineEndsOfEveryKind) {
  const std::string line = "{NS" + byte(12);
  EXPECT_EQ(line.size() + 1, controlCodeLineLength(line + "\n" + kTitleLine));
  EXPECT_EQ(line.size() + 1, controlCodeLineLength(line + "\r" + kTitleLine));
  // Only the first line end belongs to it: the empty lines of blankLines stay.
  EXPECT_TRUE(bytesEqual("\r\n" + kTitleLine, withControlCodeLine(line + "\r\n\r\n" + kTitleLine,
                                                                  ControlCodeLine::Skip)));
  // A file of that line alone, without a line end.
  EXPECT_EQ("", withControlCodeLine(line, ControlCodeLine::Skip));
  EXPECT_EQ("{NS^L", withControlCodeLine(line, ControlCodeLine::Show));
}

TEST(ControlCodeLine, OtherFilesComeBackUnchanged) {
  const std::string files[] = {
      "",
      kTitleLine,
      "\r\n",                              // the single empty line of a reset bulletin
      std::string(kEsc) + "[2J\r\nHello",  // a clear without the cursor save
      "Hello" + byte(12) + "x\r\n",        // FF inside a line, not at its end
  };
  for (const std::string& file : files) {
    EXPECT_EQ(0u, controlCodeLineLength(file)) << ::testing::PrintToString(file);
    EXPECT_EQ(file, withControlCodeLine(file, ControlCodeLine::Show));
    EXPECT_EQ(file, withControlCodeLine(file, ControlCodeLine::Skip));
  }
}

}  // namespace
}  // namespace callroll
