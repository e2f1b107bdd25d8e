/*
 * Checks the text the composer builds against expected bytes, for both the colour and the plain
 * variant. The fixture holds one new caller and a history of one kept entry; a test changes the
 * config, the caller or the history, composes a whole bulletin in memory, splits it at CR LF and
 * looks at lines by index. With one blank line configured, index 0 is the control code line, 1 the
 * title, 2 to 4 the top border, header and separator, 5 the new entry, and kept entries start at
 * 6. The helpers for colour steps, clear sequences and the count text are also tested directly,
 * since the composed lines depend on them.
 */
#include "bulletin/bulletin_composer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::entryBody;
using testkit::kEsc;
using testkit::repeat;
using testkit::sgr;

// Used for the sequences that sgr() does not build: clear screen, cursor save and restore, and the
// cut-off prefix of a damaged entry.
const std::string kCsi = std::string(kEsc) + "[";

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Columns on screen: escape sequences take none.
std::size_t screenColumns(std::string_view text) {
  // Works on single-byte characters, so a frame byte such as 186 counts as one column. The inner
  // loop stops on the letter that ends a sequence and the outer ++i steps past it: ESC[1;34m
  // followed by A gives 1. A sequence cut off by the end of the text simply ends the count.
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEsc[0]) {
      while (i < text.size() &&
             !((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        ++i;
      }
    } else {
      ++columns;
    }
  }
  return columns;
}

// Splits at CR LF and drops the separators. The empty line that closes a bulletin is kept as an
// empty string, so it counts in the sizes the tests expect. After the loop, start must equal the
// file size; otherwise bytes follow the last CR LF.
std::vector<std::string> linesOf(std::string_view file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.emplace_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "the last line has no CR LF";
  return lines;
}

// GoogleTest builds a new fixture for each test and each parameter row, so a test may change
// config, alice or bob freely.
class ComposerTest : public ::testing::Test {
 protected:
  ComposerTest() {
    config.boardName = "Example Board";
    config.headCodeY = "{YS";
    config.headCodeN = "{NS";
    config.useHeadCodeY = false;
    config.blankLines = 1;
    config.titleColourSequence = sgr(1, 37, 40);

    // The fields already have their final widths, for example 11 + 13 = 24 for the name and 15 + 4
    // = 19 for the place, so fitting them again must change nothing.
    alice = {"ALICE BAKER" + blanks(13),
             "SPRINGFIELD, IL" + blanks(4),
             " Jan. 5",
             " 9:05p",
             " 2400",
             "  1 ",
             "Baud",
             "Node"};
    aliceBody = testkit::aliceBody();
    bobBody = testkit::bobBody();
    // The prefix is the full 9 bytes: 186, a blank and the 7 bytes of ESC[1;34m.
    bob.keep(byte(186) + " " + sgr(1, 34), bobBody);
    // The composer takes the new entry's colour from this field and not from the kept prefix, so
    // the two are set to agree. The new entry then comes out as 1;35.
    bob.newestColour = {1, 34};
  }

  // The entries argument feeds just the number in the title. It does not add kept entries, so a
  // test that needs more lines must extend bob itself.
  std::vector<std::string> compose(BulletinVariant variant, std::size_t entries = 2) {
    return linesOf(composeBulletin(variant, config, bob, alice, listCountText(entries)));
  }

  RunConfig config;
  CallerEntry alice;
  std::string aliceBody;
  std::string bobBody;
  BulletinHistory bob;
};

// The worked example: ALICE BAKER new on top of the kept BOB CARTER.
TEST_F(ComposerTest, WorkedExample) {
  // Whole files are compared here, so a change to any byte of the layout shows up even where the
  // line-by-line tests do not look.
  EXPECT_TRUE(
      bytesEqual(testkit::exampleColourBulletin(),
                 composeBulletin(BulletinVariant::Colour, config, bob, alice, listCountText(2))));
  EXPECT_TRUE(
      bytesEqual(testkit::examplePlainBulletin(),
                 composeBulletin(BulletinVariant::Plain, config, bob, alice, listCountText(2))));
}

TEST_F(ComposerTest, FrameHeaderAndEntryLinesAre77ColumnsInBothVariants) {
  for (BulletinVariant variant : {BulletinVariant::Colour, BulletinVariant::Plain}) {
    const std::vector<std::string> lines = compose(variant);
    // Indexes 2 to 7 run from the top border to the bottom border with one kept entry. Borders are
    // 1 + 75 + 1 columns; header and entry lines are 2 for the opening, 73 of text and 2 for the
    // blank and closing bar.
    for (std::size_t i = 2; i <= 7; ++i) {
      EXPECT_EQ(77u, screenColumns(lines[i])) << "line " << i + 1;
    }
  }
}

// lineColumns is 2 for " /", the blanks before, the title, the blanks after and 1 for the
// backslash. The first row has a title of 39 + 13 = 52, giving 2 + 10 + 52 + 11 + 1 = 76.
struct TitleCase {
  std::string boardName;
  std::size_t entries;
  std::size_t blanksBefore;  // from " /" to the title's first character
  std::size_t blanksAfter;   // from the title's last character to "\"
  std::size_t lineColumns;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing row.
void PrintTo(const TitleCase& row, std::ostream* out) {
  *out << row.entries << " entries, board name of " << row.boardName.size() << ": "
       << row.boardName;
}

// A board name that makes the title, with two entries, titleLength characters
// long: "These are the last 2 Callers to visit  " takes 39.
std::string boardNameForTitle(std::size_t titleLength) {
  // Needs titleLength of at least 39, as the subtraction is unsigned and would wrap below that.
  // The 39 holds for a one-digit count; two digits make the title one longer.
  return std::string(titleLength - 39, 'B');
}

// At 30 characters, this name makes the title 69 long with 9 entries and 70 with 10 or 99, so the
// digit count alone moves it across the padding limit.
const std::string kPlaceholder = "[+-------+---------+--------+]";

class TitleTest : public ComposerTest, public ::testing::WithParamInterface<TitleCase> {};

// The lengths lie on both sides of each change in the centring rule. At 68, one blank of padding
// each side gives 70, so the indent is 2 and one blank is taken off in front: 2 and 3. At 69 the
// padded length is 71 and the indent 1: 2 and 2. At 70 there is no padding, so nothing is taken
// off, and from 71 on the indent is 1.
INSTANTIATE_TEST_SUITE_P(Titles, TitleTest,
                         ::testing::Values(TitleCase{"Example Board", 2, 10, 11, 76},
                                           TitleCase{boardNameForTitle(51), 2, 11, 11, 76},
                                           TitleCase{boardNameForTitle(68), 2, 2, 3, 76},
                                           TitleCase{boardNameForTitle(69), 2, 2, 2, 76},
                                           TitleCase{boardNameForTitle(70), 2, 2, 2, 77},
                                           TitleCase{kPlaceholder, 10, 2, 2, 77},
                                           TitleCase{kPlaceholder, 99, 2, 2, 77},
                                           TitleCase{kPlaceholder, 9, 2, 2, 76},
                                           TitleCase{boardNameForTitle(71), 2, 1, 1, 76},
                                           TitleCase{boardNameForTitle(72), 2, 1, 1, 77},
                                           TitleCase{boardNameForTitle(75), 2, 1, 1, 80}));

TEST_P(TitleTest, IsCentredAndNeverCut) {
  const TitleCase& row = GetParam();
  config.boardName = row.boardName;
  const std::string title =
      "These are the last " + std::to_string(row.entries) + " Callers to visit  " + row.boardName;
  const std::string expected =
      " /" + blanks(row.blanksBefore) + title + blanks(row.blanksAfter) + "\\";
  // The plain title line has no escape sequences, so its bytes and size can be compared directly.
  // The colour line must have the same width once its sequences are left out.
  const std::vector<std::string> lines = compose(BulletinVariant::Plain, row.entries);
  EXPECT_TRUE(bytesEqual(expected, lines[1]));
  EXPECT_EQ(row.lineColumns, lines[1].size());
  EXPECT_EQ(row.lineColumns, screenColumns(compose(BulletinVariant::Colour, row.entries)[1]));
}

struct HeadCodeCase {
  bool useHeadCodeY;
  const char* headCodeY;
  const char* headCodeN;
  const char* expectedCode;
};

void PrintTo(const HeadCodeCase& row, std::ostream* out) {
  *out << "useHeadCodeY " << row.useHeadCodeY << ", Y \"" << row.headCodeY << "\", N \""
       << row.headCodeN << "\"";
}

class HeadCodeTest : public ComposerTest, public ::testing::WithParamInterface<HeadCodeCase> {};

// The last two rows show that an empty code in use stays empty and does not fall back to the other
// one.
INSTANTIATE_TEST_SUITE_P(HeadCodes, HeadCodeTest,
                         ::testing::Values(HeadCodeCase{true, "{YS", "{NS", "{YS"},
                                           HeadCodeCase{false, "{YS", "{NS", "{NS"},
                                           HeadCodeCase{true, "", "{NS", ""},
                                           HeadCodeCase{false, "{YS", "", ""}));

TEST_P(HeadCodeTest, ControlCodeLineCarriesTheHeadCodeInUse) {
  const HeadCodeCase& row = GetParam();
  config.useHeadCodeY = row.useHeadCodeY;
  config.headCodeY = row.headCodeY;
  config.headCodeN = row.headCodeN;
  const std::string code = row.expectedCode;
  // The order differs by variant: colour clears the screen before the head code and wraps the code
  // in cursor save and restore, while plain puts the form feed after it.
  EXPECT_TRUE(bytesEqual(kCsi + "2J" + kCsi + "s" + code + kCsi + "u" + blanks(11),
                         compose(BulletinVariant::Colour)[0]));
  EXPECT_TRUE(bytesEqual(code + byte(12), compose(BulletinVariant::Plain)[0]));
}

TEST_F(ComposerTest, BlankLinesPutKMinusOneEmptyLinesBeforeTheTitle) {
  for (BulletinVariant variant : {BulletinVariant::Colour, BulletinVariant::Plain}) {
    config.blankLines = 1;
    EXPECT_NE(std::string::npos, compose(variant)[1].find("These are the last"));
    config.blankLines = 3;
    const std::vector<std::string> lines = compose(variant);
    EXPECT_EQ("", lines[1]);
    EXPECT_EQ("", lines[2]);
    EXPECT_NE(std::string::npos, lines[3].find("These are the last"));
    // Ten lines for two entries at one blank line, plus the two extra empty ones.
    EXPECT_EQ(12u, lines.size());
  }
}

TEST_F(ComposerTest, EmptyTitleColourStillResetsAfterTitleAndCredit) {
  // The reset belongs to the colour style itself and does not depend on whether a title colour is
  // configured.
  config.titleColourSequence = "";
  const std::vector<std::string> lines = compose(BulletinVariant::Colour);
  EXPECT_TRUE(bytesEqual(" /" + blanks(10) +
                             "These are the last 2 Callers to visit  Example Board" + blanks(11) +
                             "\\" + sgr(0),
                         lines[1]));
  EXPECT_TRUE(bytesEqual(" \\ CALLROLL 4.1 by the CALLROLL authors /" + sgr(0), lines[8]));
}

TEST_F(ComposerTest, EmptyHistoryListsTheNewCallerAloneInBrightMagenta) {
  // A default history starts at colour 1;34, so the first caller gets the next step, 1;35.
  const std::string file =
      composeBulletin(BulletinVariant::Colour, config, BulletinHistory{}, alice, listCountText(1));
  const std::vector<std::string> lines = linesOf(file);
  ASSERT_EQ(9u, lines.size());
  EXPECT_NE(std::string::npos, lines[1].find("These are the last 1 Callers to visit  "));
  EXPECT_TRUE(bytesEqual(byte(186) + " " + sgr(1, 35) + aliceBody + " " + sgr(0, 36) + byte(186),
                         lines[5]));
  // The bottom border has no colour sequence of its own: the entry end on the line above has
  // already switched to 0;36.
  EXPECT_TRUE(bytesEqual(byte(200) + repeat(205, 75) + byte(188) + sgr(0), lines[6]));
}

TEST_F(ComposerTest, KeptPrefixPassesUnchangedInColourAndIsReplacedInPlain) {
  bob.keep(byte(186) + " " + sgr(0, 32), bobBody);
  // A prefix cut to 5 bytes and a short body. Neither is padded or repaired on output, so the line
  // stays short; plain swaps the prefix for 186 and a blank whatever its length.
  bob.keep(byte(186) + " " + kCsi + "5", "SHORT");
  const std::vector<std::string> colour = compose(BulletinVariant::Colour, 4);
  EXPECT_TRUE(
      bytesEqual(byte(186) + " " + sgr(0, 32) + bobBody + " " + sgr(0, 36) + byte(186), colour[7]));
  EXPECT_TRUE(
      bytesEqual(byte(186) + " " + kCsi + "5" + "SHORT" + " " + sgr(0, 36) + byte(186), colour[8]));
  const std::vector<std::string> plain = compose(BulletinVariant::Plain, 4);
  EXPECT_TRUE(bytesEqual(byte(186) + " " + bobBody + " " + byte(186), plain[7]));
  EXPECT_TRUE(bytesEqual(byte(186) + " " + "SHORT" + " " + byte(186), plain[8]));
}

TEST_F(ComposerTest, NewEntryFieldsOfAStrayWidthKeepTheColumns) {
  // One field is too short and one too long, covering both padding and cutting; the place is cut
  // to its 19 characters.
  alice.name = "ALICE";
  alice.place = "A PLACE FAR TOO LONG FOR ITS COLUMN";
  const std::vector<std::string> plain = compose(BulletinVariant::Plain);
  EXPECT_TRUE(bytesEqual(
      byte(186) + " " +
          entryBody("ALICE", "A PLACE FAR TOO LON", " Jan. 5", " 9:05p", " 2400", "  1 ") + " " +
          byte(186),
      plain[5]));
}

TEST_F(ComposerTest, EveryKeptEntryIsWrittenInOrderForALongList) {
  const KeptEntry first = bob.entries.front();
  while (bob.entries.size() < 9997) bob.entries.push_back(first);
  // Becomes kept entry 9998, which with the new caller makes 9999 in the list.
  bob.keep(bob.entries.front().prefix(), "OLDEST");
  const std::vector<std::string> lines = compose(BulletinVariant::Colour, 9999);
  // The 8 other lines are the control line, title, top border, header, separator, bottom border,
  // credit and closing empty line. The new entry is at index 5, so entry n is at n + 4.
  ASSERT_EQ(9999u + 8u, lines.size());
  EXPECT_NE(std::string::npos, lines[1].find("These are the last 9999 Callers"));
  EXPECT_NE(std::string::npos, lines[9999 + 4].find("OLDEST"));
}

struct ColourStep {
  EntryColour newest;
  EntryColour next;
};

TEST(EntryColourTest, CyclesForegroundsThenSwitchesIntensity) {
  // At 37 or above, the foreground goes back to 30 before the final step, so 1;37 and 1;99 both
  // give 0;31. Below 30 it is raised to 30 first, so 0;29 also gives 0;31 with its intensity kept.
  const std::vector<ColourStep> steps = {
      {{1, 34}, {1, 35}},  // the starting state: no history could be read
      {{0, 0}, {0, 31}},   // a history read without entries
      {{1, 37}, {0, 31}}, {{0, 37}, {1, 31}}, {{0, 36}, {0, 37}},
      {{1, 30}, {1, 31}}, {{0, 29}, {0, 31}}, {{1, 99}, {0, 31}},
  };
  for (const ColourStep& step : steps) {
    EXPECT_EQ(step.next, nextEntryColour(step.newest))
        << step.newest.intensity << ";" << step.newest.foreground;
  }
}

// A kept bulletin whose newest prefix holds an intensity other than 0 or 1
// (another program's, or damaged) must not push the new caller's columns
// out of place: the next run reads 9 prefix bytes and the 73 after them.
TEST_F(ComposerTest, OddKeptIntensityKeepsTheNewEntryPrefixAtNineBytes) {
  // On a wrap, a nonzero intensity becomes 0. Computing 1 - 5 would give -4 and a 10-byte prefix.
  // Without a wrap the odd digit is carried on, as 5;33 to 5;34 shows, which still fits in 9
  // bytes.
  const std::vector<ColourStep> steps = {
      {{5, 37}, {0, 31}}, {{9, 99}, {0, 31}}, {{2, 37}, {0, 31}}, {{5, 33}, {5, 34}}};
  for (const ColourStep& step : steps) {
    bob.newestColour = step.newest;
    EXPECT_EQ(step.next, nextEntryColour(step.newest)) << step.newest.intensity;
    EXPECT_TRUE(bytesEqual(byte(186) + " " + sgr(step.next.intensity, step.next.foreground) +
                               aliceBody + " " + sgr(0, 36) + byte(186),
                           compose(BulletinVariant::Colour)[5]))
        << step.newest.intensity << ";" << step.newest.foreground;
  }
}

TEST(EntryColourTest, SequenceHasNoBlanks) {
  EXPECT_EQ(sgr(1, 35), entryColourSequence({1, 35}));
  EXPECT_EQ(sgr(0, 31), entryColourSequence({0, 31}));
}

TEST(BulletinStyleTest, ClearSequencePerVariant) {
  EXPECT_EQ(kCsi + "2J", clearSequence(BulletinVariant::Colour));
  EXPECT_EQ(byte(12), clearSequence(BulletinVariant::Plain));
}

TEST(ListCountTextTest, PaddedToFourAndNeverCut) {
  // The leading blank is part of the text and separates the number from "last" in the title.
  // Padding stops at 4 characters, so 1000 with its blank takes 5 and stays whole.
  const std::vector<std::pair<std::size_t, std::string>> rows = {
      {1, " 1  "}, {6, " 6  "}, {10, " 10 "}, {999, " 999"}, {1000, " 1000"}, {9999, " 9999"}};
  for (const auto& [count, text] : rows) EXPECT_EQ(text, listCountText(count)) << count;
}

}  // namespace
}  // namespace callroll
