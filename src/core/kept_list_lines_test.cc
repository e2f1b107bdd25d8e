#include "core/kept_list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::repeat;

struct Scanned {
  bool headFound = false;
  std::string headText;
  std::string headerLine;
  std::vector<std::string> entryLines;
  std::vector<std::size_t> lineNumbers;  // of each entry line
};

Scanned scan(std::string_view file) {
  TextLines lines(file);
  KeptListLines list(lines);
  const KeptListLines::Head head = list.passHead();
  Scanned scanned{head.found, std::string(head.text), std::string(head.headerLine), {}, {}};
  std::string_view line;
  while (list.nextEntryLine(line)) {
    scanned.entryLines.emplace_back(line);
    scanned.lineNumbers.push_back(list.lineNumber());
  }
  // The list stays ended.
  EXPECT_FALSE(list.nextEntryLine(line));
  return scanned;
}

TEST(KeptListLines, HeadRunsToTheFirstSeparatorLine) {
  const std::string title = "\x1b[2J title";
  const std::string header = byte(186) + " Name " + byte(186);
  const std::string separator = byte(199) + "---" + byte(186) + byte(182);
  const std::string head = title + "\r\n" + header + "\r\n" + separator + "\r\n";
  const Scanned scanned = scan(head + "A" + byte(199) + "\r\n");
  EXPECT_TRUE(scanned.headFound);
  EXPECT_EQ(head, scanned.headText);
  // The separator line holds a byte 186 too, but the header is the line above it.
  EXPECT_EQ(header, scanned.headerLine);
  // A second separator is an entry line.
  EXPECT_EQ((std::vector<std::string>{"A" + byte(199)}), scanned.entryLines);
  EXPECT_EQ((std::vector<std::size_t>{4}), scanned.lineNumbers);

  // Without a separator line there is no head and no entry; the lines are passed over.
  for (const std::string& file :
       {std::string(), std::string("\r\n\r\n"), title + "\r\n" + header}) {
    const Scanned none = scan(file);
    EXPECT_FALSE(none.headFound) << file;
    EXPECT_TRUE(none.entryLines.empty()) << file;
  }
  EXPECT_EQ(header, scan(title + "\r\n" + header).headerLine);
  EXPECT_EQ("", scan(byte(199) + "\r\nA").headerLine);
}

// The separator in the shape the door writes it is the head's end even where
// a line above holds the byte 199 (a board name in the title); a file
// without that shape ends its head at the first line holding 199.
TEST(KeptListLines, HeadEndsAtTheWrittenSeparatorOverAnEarlierByte199) {
  const std::string frame = "\x1b[0;36m";
  const std::string colour = frame + byte(199) + repeat(196, 75) + frame + byte(182);
  const std::string plain = byte(199) + repeat(196, 75) + byte(182);
  const std::string title = " /  Last callers to " + byte(199) + " BBS  \\";
  struct Row {
    const char* what;
    std::string head;
  };
  const Row rows[] = {
      {"colour separator below a title with 199", title + "\r\n" + colour + "\r\n"},
      {"plain separator below a title with 199", title + "\r\n" + plain + "\r\n"},
      {"the first of two written separators", "x\r\n" + plain + "\r\n"},
      {"199 lines before a colour separator",
       plain.substr(0, 5) + "\r\n" + byte(199) + "\r\n" + colour + "\r\n"},
  };
  for (const Row& row : rows) {
    const Scanned scanned = scan(row.head + "A\r\n" + plain + "\r\n");
    EXPECT_TRUE(scanned.headFound) << row.what;
    EXPECT_EQ(row.head, scanned.headText) << row.what;
    // A second separator is an entry line.
    EXPECT_EQ((std::vector<std::string>{"A", plain}), scanned.entryLines) << row.what;
  }
  // Shapes that are near but not the separator leave the first 199 the end.
  for (const std::string& near :
       std::vector<std::string>{plain + " ", byte(199) + repeat(196, 74) + byte(182), frame + plain,
                                byte(199) + repeat(196, 75) + frame + byte(182)}) {
    const Scanned scanned = scan(title + "\r\n" + near + "\r\n");
    EXPECT_EQ(title + "\r\n", scanned.headText) << near;
  }
}

TEST(KeptListLines, EntryLinesRunToTheBottomBorder) {
  const std::string head = "x\r\n" + byte(199) + "\r\n";
  struct Row {
    const char* what;
    std::string entries;
    std::vector<std::string> lines;
    std::vector<std::size_t> numbers;
  };
  const Row rows[] = {
      {"empty lines skipped but numbered", "\r\nA\r\n\r\nB\r\n", {"A", "B"}, {4, 6}},
      {"the end of the file, no last line end", "A\r\nB", {"A", "B"}, {3, 4}},
      {"the bottom border and what follows it", "A\r\n" + byte(200) + "\r\nB\r\n", {"A"}, {3}},
      {"a byte 200 within a line", "A\r\nB" + byte(200) + "B\r\nC\r\n", {"A"}, {3}},
      {"a bottom border right after the head", byte(200) + "\r\nA\r\n", {}, {}},
      {"lone CR and LF", "A\rB\nC\r\n", {"A", "B", "C"}, {3, 4, 5}},
  };
  for (const Row& row : rows) {
    const Scanned scanned = scan(head + row.entries);
    EXPECT_EQ(row.lines, scanned.entryLines) << row.what;
    EXPECT_EQ(row.numbers, scanned.lineNumbers) << row.what;
  }
  // A byte 200 in the head is no bottom border.
  EXPECT_EQ((std::vector<std::string>{"A"}),
            scan(byte(200) + "\r\n" + byte(199) + "\r\nA\r\n").entryLines);
}

TEST(KeptListLines, EntryLinePartsTakeThePrefixAndBodyFromTheEdge) {
  const std::string colour = byte(186) + " \x1b[1;35m";
  const std::string body = std::string(46, 'b') + "x" + std::string(26, 'c');  // 73 bytes
  using Fault = EntryLineParts::Fault;
  struct Row {
    const char* what;
    std::string line;
    std::size_t prefixSize;
    Fault fault;
    std::string prefix;
    std::string body;
  };
  const Row rows[] = {
      {"colour", colour + body + " " + byte(186), kColourEntryPrefixSize, Fault::None, colour,
       body},
      {"plain", byte(186) + " " + body + " " + byte(186), kPlainEntryPrefixSize, Fault::None,
       byte(186) + " ", body},
      {"what stands before the edge dropped", "junk" + colour + body, kColourEntryPrefixSize,
       Fault::None, colour, body},
      {"a short line", byte(186) + " \x1b[", kColourEntryPrefixSize, Fault::None,
       byte(186) + " \x1b[", ""},
      {"no edge", std::string(80, ' '), kColourEntryPrefixSize, Fault::NoEdge, "", ""},
  };
  for (const Row& row : rows) {
    const EntryLineParts parts = entryLineParts(row.line, row.prefixSize);
    EXPECT_EQ(row.fault, parts.fault) << row.what;
    EXPECT_EQ(row.prefix, parts.prefix) << row.what;
    EXPECT_EQ(row.body, parts.body) << row.what;
    EXPECT_FALSE(parts.olderLayout) << row.what;
    // The body follows the prefix where the line holds them.
    if (!parts.body.empty()) {
      EXPECT_EQ(parts.prefix.data() + parts.prefix.size(), parts.body.data()) << row.what;
    }
  }
}

// The entry lines of a list read with written lines passed over a run at a
// time (at most `most` a run), each other line one by one.
Scanned scanWithWrittenRuns(std::string_view file, std::size_t most, std::size_t& takenAsWritten) {
  TextLines lines(file);
  KeptListLines list(lines);
  const KeptListLines::Head head = list.passHead();
  Scanned scanned{head.found, std::string(head.text), std::string(head.headerLine), {}, {}};
  takenAsWritten = 0;
  std::string_view line;
  for (;;) {
    const KeptListLines::WrittenLines written = list.passWrittenEntryLines(most);
    for (std::size_t taken = 0; taken < written.count; ++taken) {
      scanned.entryLines.emplace_back(written.first + taken * kWrittenEntryLineSize,
                                      kWrittenEntryLineSize - 2);
      scanned.lineNumbers.push_back(list.lineNumber() - written.count + taken + 1);
    }
    takenAsWritten += written.count;
    if (!list.nextEntryLine(line)) break;
    scanned.entryLines.emplace_back(line);
    scanned.lineNumbers.push_back(list.lineNumber());
  }
  return scanned;
}

// Written entry lines passed over a run at a time are the very lines (and
// line numbers) that reading one line at a time gives; every line near that
// shape but not in it is left to the reading one at a time.
TEST(KeptListLines, WrittenEntryLinesAreTheLinesReadOneByOne) {
  const std::string frame = "\x1b[0;36m";
  const std::string head =
      "title\r\n" + frame + byte(199) + repeat(196, 75) + frame + byte(182) + "\r\n";
  const std::string body = std::string(40, 'n') + byte(179) + std::string(32, 'd');  // 73 bytes
  const auto written = [&](const std::string& ofBody) {
    return byte(186) + " \x1b[1;35m" + ofBody + " " + frame + byte(186);
  };
  const std::string line = written(body);
  ASSERT_EQ(kWrittenEntryLineSize - 2, line.size());
  std::string older = body;
  older[46] = older[47] = ' ';
  const auto withByte = [&](std::size_t place, char what) {
    std::string changed = line;
    changed[place] = what;
    return changed;
  };
  const std::string bottom = byte(200) + repeat(205, 75) + "\r\n";
  const auto times = [](const std::string& lines, std::size_t count) {
    std::string repeated;
    for (std::size_t copy = 0; copy < count; ++copy) repeated += lines;
    return repeated;
  };
  struct Row {
    const char* what;
    std::string lines;
    std::size_t asWritten;  // how many lines go as written in runs of any length
  };
  const Row rows[] = {
      {"written lines", line + "\r\n" + line + "\r\n" + line + "\r\n" + bottom, 3},
      {"a CR in a body among many lines",
       times(line + "\r\n", 40) + withByte(60, '\r') + "\r\n" + times(line + "\r\n", 29), 69},
      {"an older-layout body", line + "\r\n" + written(older) + "\r\n" + line + "\r\n", 2},
      {"a CR in a body", line + "\r\n" + withByte(40, '\r') + "\r\n" + line + "\r\n", 2},
      {"an LF in a prefix", withByte(4, '\n') + "\r\n" + line + "\r\n", 1},
      {"a CR at the line's last byte", withByte(kWrittenEntryLineSize - 3, '\r') + "\r\n", 0},
      {"a byte 200 in a body", line + "\r\n" + withByte(30, '\xc8') + "\r\n" + line + "\r\n", 1},
      {"a byte 200 in the line after", line + "\r\n" + line + "x" + byte(200) + "\r\n", 1},
      {"lone LF and lone CR ends", line + "\n" + line + "\r" + line + "\r\n", 1},
      {"a CR LF missing at the end", line + "\r\n" + line, 1},
      {"what stands before the edge", "x" + line + "\r\n" + line + "\r\n", 1},
      {"the plain entry end", line.substr(0, 82) + " " + byte(186) + "\r\n", 0},
      {"a line one byte longer or shorter", line + "x\r\n" + line.substr(1) + "\r\n", 0},
      {"a NUL, which is dropped", std::string("\0", 1) + line + "\r\n" + withByte(9, '\0') + "\r\n",
       1},
      {"empty lines between", "\r\n" + line + "\r\n\r\n\r\n" + line + "\r\n", 0},
      {"the end-of-file mark", line + "\r\n" + line + "\r\n\x1a" + line + "\r\n", 2},
  };
  for (const Row& row : rows) {
    const Scanned oneByOne = scan(head + row.lines);
    for (const std::size_t most : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
      std::size_t asWritten = 0;
      const Scanned runs = scanWithWrittenRuns(head + row.lines, most, asWritten);
      EXPECT_EQ(oneByOne.entryLines, runs.entryLines) << row.what << ", runs of " << most;
      EXPECT_EQ(oneByOne.lineNumbers, runs.lineNumbers) << row.what << ", runs of " << most;
      if (most == 100) {
        EXPECT_EQ(row.asWritten, asWritten) << row.what;
      }
    }
  }
}

TEST(KeptListLines, OlderLayoutBodies) {
  // Blanks at 47 and 48; 48 to 55 the date (starting with a blank) and its
  // bar, then no blank.
  const std::string older = std::string(46, 'n') + "  Jan. 5" + byte(179) + "T" + "more";
  ASSERT_EQ(60u, older.size());
  const std::string prefix = byte(186) + " ";
  using Fault = EntryLineParts::Fault;
  struct Row {
    std::size_t bodySize;
    bool olderLayout;
    Fault fault;
  };
  const Row rows[] = {{47, false, Fault::None},
                      {48, true, Fault::OlderLayoutCutShort},
                      {54, true, Fault::OlderLayoutCutShort},
                      {55, true, Fault::None},
                      {60, true, Fault::None}};
  for (const Row& row : rows) {
    const EntryLineParts parts =
        entryLineParts(prefix + older.substr(0, row.bodySize), kPlainEntryPrefixSize);
    EXPECT_EQ(row.olderLayout, parts.olderLayout) << row.bodySize;
    EXPECT_EQ(row.fault, parts.fault) << row.bodySize;
  }

  std::string converted = older;
  toCurrentLayout(converted);
  // One blank before the date, then the date and its bar, a blank after the bar.
  EXPECT_EQ(std::string(46, 'n') + " Jan. 5" + byte(179) + " " + "T" + "more", converted);
}

}  // namespace
}  // namespace callroll
