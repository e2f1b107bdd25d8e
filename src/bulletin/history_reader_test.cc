#include "bulletin/history_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "bulletin/bulletin_composer.h"
#include "core/kept_list_lines.h"
#include "core/run_failure.h"
#include "support/bytes.h"
#include "support/failure_of.h"

namespace callroll {
namespace {

using testkit::failureOf;

using testkit::byte;
using testkit::bytesEqual;
using testkit::repeat;
using testkit::sgr;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// The 73-byte body by its column table; the date stands at positions 47 to 53.
std::string body(const std::string& name, const std::string& date = " Jan. 5") {
  return name + blanks(24 - name.size()) + byte(179) + " " + "DAYTON, OH" + blanks(9) + byte(179) +
         date + byte(179) + " " + " 8:47p" + byte(179) + " 9600" + byte(179) + " " + "  2 ";
}

std::string prefix(int intensity, int foreground) {
  return byte(186) + " " + sgr(intensity, foreground);
}

std::string entryLine(int intensity, int foreground, const std::string& name) {
  return prefix(intensity, foreground) + body(name) + " " + sgr(0, 36) + byte(186);
}

// An entry's bytes, held to be compared with the entries read, which point
// into the history's own bytes.
struct Entry {
  std::string prefix;
  std::string body;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << testing::PrintToString(entry.prefix) << " " << testing::PrintToString(entry.body);
}

std::vector<Entry> entriesOf(const BulletinHistory& history) {
  std::vector<Entry> entries;
  for (const KeptEntry& entry : history.entries) {
    entries.push_back({std::string(entry.prefix()), std::string(entry.body())});
  }
  return entries;
}

Entry kept(int intensity, int foreground, const std::string& name) {
  return {prefix(intensity, foreground), body(name)};
}

// A colour bulletin's lines up to and including the separator.
std::vector<std::string> head() {
  return {std::string("\x1b[2J\x1b[s\x1b[u") + blanks(11),
          sgr(1, 37, 40) + " /  These are the last 3 Callers to visit  Board  " + sgr(1, 37, 40) +
              "\\" + sgr(0),
          sgr(0, 36) + byte(201) + repeat(205, 75) + byte(187),
          byte(186) + " " + sgr(30, 47) + "CallerName" + sgr(0, 40) + " " + sgr(0, 36) + byte(186),
          sgr(0, 36) + byte(199) + repeat(196, 75) + sgr(0, 36) + byte(182)};
}

std::string bottom() { return byte(200) + repeat(205, 75) + byte(188) + sgr(0); }

std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
  std::string file;
  for (const std::string& line : lines) file += line + lineEnd;
  return file;
}

// A whole colour bulletin: head, the given entry lines, bottom border, credit, empty line.
std::string bulletin(const std::vector<std::string>& entryLines) {
  std::vector<std::string> lines = head();
  lines.insert(lines.end(), entryLines.begin(), entryLines.end());
  lines.push_back(bottom());
  lines.push_back(sgr(1, 37, 40) + " \\ CALLROLL 4.1 by the CALLROLL authors /" + sgr(0));
  lines.push_back("");
  return joined(lines);
}

const std::vector<std::string> kThreeEntries = {
    entryLine(0, 32, "NEWEST"), entryLine(0, 31, "MIDDLE"), entryLine(1, 37, "OLDEST")};
const std::vector<Entry> kThreeKept = {kept(0, 32, "NEWEST"), kept(0, 31, "MIDDLE"),
                                       kept(1, 37, "OLDEST")};

// The starting state, as the run sets it before reading.
BulletinHistory startingHistory() { return BulletinHistory{}; }

TEST(ParseHistoryTest, TakesEntriesNewestFirstAndTheNewestColour) {
  BulletinHistory history = startingHistory();
  parseHistory(bulletin(kThreeEntries), 10, history);
  EXPECT_EQ(kThreeKept, entriesOf(history));
  EXPECT_EQ((EntryColour{0, 32}), history.newestColour);
  EXPECT_EQ(9u, history.entries[0].prefix().size());
  EXPECT_EQ(73u, history.entries[0].body().size());
}

struct CountCase {
  int callerCount;
  std::size_t entriesInFile;
  std::size_t taken;
};

TEST(ParseHistoryTest, KeepsAtMostCallerCountMinusOne) {
  const std::vector<CountCase> rows = {{1, 3, 0},   {2, 3, 1},  {3, 3, 2}, {4, 3, 3},
                                       {10, 10, 9}, {10, 5, 5}, {0, 3, 0}};
  for (const CountCase& row : rows) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < row.entriesInFile; ++i) {
      lines.push_back(entryLine(0, 33, "CALLER " + std::to_string(i)));
    }
    BulletinHistory history = startingHistory();
    parseHistory(bulletin(lines), row.callerCount, history);
    EXPECT_EQ(row.taken, history.entries.size()) << "callerCount " << row.callerCount;
    const EntryColour expected = row.taken == 0 ? EntryColour{0, 0} : EntryColour{0, 33};
    EXPECT_EQ(expected, history.newestColour) << "callerCount " << row.callerCount;
  }
}

TEST(ParseHistoryTest, EmptyLinesAreSkippedAndNotCounted) {
  BulletinHistory history = startingHistory();
  parseHistory(bulletin({"", kThreeEntries[0], "", "", kThreeEntries[1], kThreeEntries[2], ""}), 3,
               history);
  EXPECT_EQ((std::vector<Entry>{kThreeKept[0], kThreeKept[1]}), entriesOf(history));
}

TEST(ParseHistoryTest, FileMayEndWithoutBottomBorder) {
  for (const std::string& tail : {std::string(), std::string("\r\n"), std::string("\r\n\r\n")}) {
    std::string file = joined(head());
    file += kThreeEntries[0] + "\r\n" + kThreeEntries[1] + tail;
    BulletinHistory history = startingHistory();
    parseHistory(file, 10, history);
    EXPECT_EQ((std::vector<Entry>{kThreeKept[0], kThreeKept[1]}), entriesOf(history))
        << "tail of " << tail.size();
    EXPECT_EQ((EntryColour{0, 32}), history.newestColour);
  }
}

TEST(ParseHistoryTest, ByteTwoHundredInAnEntryEndsTheList) {
  BulletinHistory history = startingHistory();
  const std::string damaged = entryLine(0, 31, "MID" + byte(200) + "DLE");
  parseHistory(bulletin({kThreeEntries[0], damaged, kThreeEntries[2]}), 10, history);
  EXPECT_EQ((std::vector<Entry>{kThreeKept[0]}), entriesOf(history));
}

TEST(ParseHistoryTest, SeparatorAndBottomWithNothingBetweenGiveNoEntriesAndColourZero) {
  BulletinHistory history = startingHistory();
  parseHistory(bulletin({}), 10, history);
  EXPECT_TRUE(history.entries.empty());
  EXPECT_EQ((EntryColour{0, 0}), history.newestColour);
  EXPECT_EQ(sgr(0, 31), entryColourSequence(nextEntryColour(history.newestColour)));
}

TEST(ParseHistoryTest, LineWithoutEdgeFailsKeepingTheEntriesBeforeIt) {
  for (const std::string& bad : {blanks(20), std::string("no edge here"), std::string(" ")}) {
    BulletinHistory history = startingHistory();
    const std::string file = bulletin({kThreeEntries[0], kThreeEntries[1], bad, kThreeEntries[2]});
    EXPECT_EQ(kIllegalFunctionCall, failureOf([&] { parseHistory(file, 10, history); }));
    EXPECT_EQ((std::vector<Entry>{kThreeKept[0], kThreeKept[1]}), entriesOf(history));
    EXPECT_EQ((EntryColour{1, 34}), history.newestColour);
  }
}

TEST(ParseHistoryTest, FileWithoutSeparatorFails) {
  const std::vector<std::string> files = {"", "\r\n", joined({head()[0], head()[1], head()[2]}),
                                          byte(26) + bulletin(kThreeEntries)};
  for (const std::string& file : files) {
    BulletinHistory history = startingHistory();
    EXPECT_EQ(kInputPastEndOfFile, failureOf([&] { parseHistory(file, 10, history); }))
        << "file of " << file.size() << " bytes";
    EXPECT_TRUE(history.entries.empty());
    EXPECT_EQ((EntryColour{1, 34}), history.newestColour);
  }
}

TEST(ParseHistoryTest, LoneLfAndLoneCrEndLinesLikeCrLf) {
  std::vector<std::string> lines = head();
  lines.insert(lines.end(), kThreeEntries.begin(), kThreeEntries.end());
  lines.push_back(bottom());
  for (const std::string& lineEnd : {std::string("\n"), std::string("\r")}) {
    BulletinHistory history = startingHistory();
    parseHistory(joined(lines, lineEnd), 10, history);
    EXPECT_EQ(kThreeKept, entriesOf(history)) << "line end " << int(lineEnd[0]);
  }
}

TEST(ParseHistoryTest, ByteTwentySixEndsTheFileAndNulBytesAreDropped) {
  BulletinHistory history = startingHistory();
  std::string file = joined(head());
  file += kThreeEntries[0] + "\r\n";
  file.insert(file.find("NEWEST") + 3, std::string(1, '\0'));
  file += kThreeEntries[1] + byte(26) + "\r\n" + kThreeEntries[2] + "\r\n" + bottom() + "\r\n";
  parseHistory(file, 10, history);
  EXPECT_EQ((std::vector<Entry>{kThreeKept[0], kThreeKept[1]}), entriesOf(history));
}

TEST(ParseHistoryTest, TextBeforeTheEdgeIsDroppedAndPrefixPassesAsRead) {
  BulletinHistory history = startingHistory();
  const std::string odd = byte(186) + " " + "\x1b[5;44m";
  parseHistory(bulletin({"junk" + entryLine(1, 36, "FIRST"), odd + body("SECOND")}), 10, history);
  EXPECT_EQ((std::vector<Entry>{kept(1, 36, "FIRST"), {odd, body("SECOND")}}), entriesOf(history));
  EXPECT_EQ((EntryColour{1, 36}), history.newestColour);
}

TEST(ParseHistoryTest, ShortEntryLinesGiveShortPrefixAndBody) {
  BulletinHistory history = startingHistory();
  parseHistory(bulletin({byte(186) + " ", byte(186) + " " + sgr(0, 35) + "ABC"}), 10, history);
  EXPECT_EQ((std::vector<Entry>{{byte(186) + " ", ""}, {prefix(0, 35), "ABC"}}),
            entriesOf(history));
  EXPECT_EQ((EntryColour{0, 0}), history.newestColour);
}

// An older layout had one blank more before the date and none after its bar.
std::string oldLayoutBody(const std::string& name) {
  return name + blanks(24 - name.size()) + byte(179) + " " + "DAYTON, OH" + blanks(9) + byte(179) +
         " " + " Jan. 5" + byte(179) + " 8:47p" + byte(179) + " 9600" + byte(179) + " " + "  2 ";
}

TEST(ParseHistoryTest, OldLayoutBodyIsConvertedToTheCurrentOne) {
  ASSERT_EQ(73u, oldLayoutBody("OLD").size());
  BulletinHistory history = startingHistory();
  parseHistory(bulletin({prefix(0, 34) + oldLayoutBody("OLD") + " " + sgr(0, 36) + byte(186),
                         entryLine(0, 33, "CURRENT")}),
               10, history);
  EXPECT_EQ((std::vector<Entry>{kept(0, 34, "OLD"), kept(0, 33, "CURRENT")}), entriesOf(history));
}

TEST(ParseHistoryTest, OldLayoutBodyTooShortToConvertFails) {
  const std::string old = oldLayoutBody("OLD");
  const std::vector<std::pair<std::size_t, int>> rows = {
      {47, kOk}, {48, kIllegalFunctionCall}, {54, kIllegalFunctionCall}, {55, kOk}};
  for (const auto& [length, failure] : rows) {
    BulletinHistory history = startingHistory();
    const std::string file =
        bulletin({entryLine(0, 32, "FIRST"), prefix(0, 34) + old.substr(0, length)});
    EXPECT_EQ(failure, failureOf([&] { parseHistory(file, 10, history); })) << length;
  }
  BulletinHistory history = startingHistory();
  parseHistory(bulletin({prefix(0, 34) + old.substr(0, 55)}), 10, history);
  EXPECT_EQ(body("OLD").substr(0, 55), history.entries[0].body());
}

// The title line holding the separator's byte 199 (a board name with it) is
// passed over: the separator is the line in its written shape.
TEST(ParseHistoryTest, BoardNameWithTheSeparatorByteKeepsTheList) {
  std::vector<std::string> lines = head();
  lines[1] = " /  These are the last 3 Callers to visit  " + byte(199) + "Board  \\";
  lines.insert(lines.end(), kThreeEntries.begin(), kThreeEntries.end());
  BulletinHistory history = startingHistory();
  parseHistory(joined(lines), 10, history);
  EXPECT_EQ(kThreeKept, entriesOf(history));
}

TEST(ParseHistoryTest, ReadingAgainReplacesTheEntries) {
  BulletinHistory history = startingHistory();
  parseHistory(bulletin(kThreeEntries), 10, history);
  parseHistory(bulletin({kThreeEntries[2]}), 10, history);
  EXPECT_EQ((std::vector<Entry>{kThreeKept[2]}), entriesOf(history));
}

// The composer's colour bulletin is the history format: what it writes reads back.
class RoundTripTest : public ::testing::Test {
 protected:
  RoundTripTest() {
    config.boardName = "Round Trip BBS";
    config.headCodeN = "{NS";
    config.blankLines = 2;
    config.titleColourSequence = sgr(1, 33, 40);
    config.callerCount = 8;
    config.colourBulletinPath = "colour.bul";
  }

  CallerEntry caller(const std::string& name) const {
    return {name + blanks(24 - name.size()),
            "DAYTON, OH" + blanks(9),
            " Jan. 5",
            " 8:47p",
            " 9600",
            "  2 ",
            "Baud",
            "Node"};
  }

  // One run: the history read back from the last bulletin, the new caller on top.
  void run(const std::string& name) {
    BulletinHistory history = startingHistory();
    if (!bulletinBytes.empty()) parseHistory(bulletinBytes, config.callerCount, history);
    bulletinBytes = composeBulletin(BulletinVariant::Colour, config, history, caller(name),
                                    listCountText(history.entries.size() + 1));
  }

  RunConfig config;
  std::string bulletinBytes;
};

TEST_F(RoundTripTest, ComposedBulletinReadsBackAsItsEntries) {
  run("FIRST");
  run("SECOND");
  BulletinHistory history = startingHistory();
  parseHistory(bulletinBytes, config.callerCount, history);
  EXPECT_EQ((std::vector<Entry>{kept(1, 36, "SECOND"), kept(1, 35, "FIRST")}), entriesOf(history));
  EXPECT_EQ((EntryColour{1, 36}), history.newestColour);
}

// A list the colour variant wrote reads back as written lines, one run of
// them, and both variants composed from it are byte for byte those composed
// from the same entries kept one by one; so is a list whose written lines
// are broken by lines of other shapes.
TEST_F(RoundTripTest, WrittenLinesComposeAsTheSameEntriesKeptOneByOne) {
  for (const char* name : {"ONE", "TWO", "THREE", "FOUR", "FIVE"}) run(name);
  const std::string written = bulletinBytes;
  // An older-layout body, a line with a lone LF and one with text before its edge.
  std::string mixed = bulletin({entryLine(0, 32, "NEWEST"), entryLine(0, 31, "MIDDLE")});
  mixed.insert(mixed.find("MIDDLE") - kColourEntryPrefixSize,
               prefix(1, 31) + body("OLD", "  Jan. 5").substr(0, 55) + "\n" + "x" +
                   entryLine(1, 32, "TEXT BEFORE") + "\r\n" + entryLine(1, 33, "AFTER") + "\r\n");
  for (const std::string& file : {written, mixed}) {
    BulletinHistory read = startingHistory();
    parseHistory(file, config.callerCount, read);
    BulletinHistory oneByOne = startingHistory();
    for (const KeptEntry& entry : read.entries) oneByOne.keep(entry.prefix(), entry.body());
    oneByOne.newestColour = read.newestColour;
    ASSERT_EQ(read.entries.size(), oneByOne.entries.size());
    for (const BulletinVariant variant : {BulletinVariant::Colour, BulletinVariant::Plain}) {
      const std::string count = listCountText(read.entries.size() + 1);
      EXPECT_TRUE(bytesEqual(composeBulletin(variant, config, oneByOne, caller("NEW"), count),
                             composeBulletin(variant, config, read, caller("NEW"), count)));
    }
  }
  BulletinHistory read = startingHistory();
  parseHistory(written, config.callerCount, read);
  ASSERT_EQ(1u, read.entries.runs().size());
  EXPECT_TRUE(read.entries.runs()[0].writtenLines);
  EXPECT_EQ(5u, read.entries.runs()[0].count);
  BulletinHistory readMixed = startingHistory();
  parseHistory(mixed, config.callerCount, readMixed);
  EXPECT_EQ(5u, readMixed.entries.size());
  EXPECT_EQ(4u, readMixed.entries.runs().size());
}

TEST_F(RoundTripTest, BoardNameHoldingTheSeparatorByteKeepsTheList) {
  config.boardName = byte(199) + " Round " + byte(199) + " Trip " + byte(182);
  for (const char* name : {"ONE", "TWO", "THREE"}) run(name);
  BulletinHistory history = startingHistory();
  parseHistory(bulletinBytes, config.callerCount, history);
  EXPECT_EQ((std::vector<Entry>{kept(1, 37, "THREE"), kept(1, 36, "TWO"), kept(1, 35, "ONE")}),
            entriesOf(history));
}

TEST_F(RoundTripTest, SevenRunsGiveSevenForegrounds) {
  const std::vector<std::string> names = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN"};
  for (const std::string& name : names) run(name);
  BulletinHistory history = startingHistory();
  parseHistory(bulletinBytes, config.callerCount, history);
  const std::vector<Entry> expected = {
      kept(0, 34, "SEVEN"), kept(0, 33, "SIX"), kept(0, 32, "FIVE"), kept(0, 31, "FOUR"),
      kept(1, 37, "THREE"), kept(1, 36, "TWO"), kept(1, 35, "ONE")};
  EXPECT_EQ(expected, entriesOf(history));
}

TEST_F(RoundTripTest, ListStopsGrowingAtCallerCount) {
  config.callerCount = 3;
  for (const char* name : {"ONE", "TWO", "THREE", "FOUR"}) run(name);
  BulletinHistory history = startingHistory();
  parseHistory(bulletinBytes, 10, history);
  EXPECT_EQ((std::vector<Entry>{kept(0, 31, "FOUR"), kept(1, 37, "THREE"), kept(1, 36, "TWO")}),
            entriesOf(history));
  EXPECT_NE(std::string::npos, bulletinBytes.find("These are the last 3 Callers"));
}

}  // namespace
}  // namespace callroll
