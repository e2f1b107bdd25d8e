/*
 * Feeds the reader worked examples and hand-built bulletins, and compares the entries, headings
 * and error texts that come out. The tables go through readCallerList, which collects a whole
 * list, while one test steps the reader by hand to see where its views point and when damage is
 * reported. A helper that also expects an empty error serves tests whose lists must be sound. Two
 * callers, Alice and Bob, are the expected entries in several tests, whatever the layout they were
 * written in.
 */
#include "viewer/caller_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/bulletin_bytes.h"
#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {

// How a failed expectation shows an entry.
void PrintTo(const ListedCaller& caller, std::ostream* out) {
  *out << '[' << caller.name << '|' << caller.place << '|' << caller.date << '|' << caller.time
       << '|' << caller.column1 << '|' << caller.column2 << "| colour";
  // value_or returns a vector by value, and the range-for keeps that temporary alive for the loop.
  for (const int parameter : caller.colour.value_or(std::vector<int>{})) *out << ' ' << parameter;
  *out << (caller.colour ? "]" : " none]");
}

namespace {

using testkit::byte;
using testkit::entryBody;
using testkit::entryPrefix;
using testkit::ListLine;
using testkit::oldLayoutBody;
using testkit::sampleBoardBulletin;
using testkit::sgr;

// The date is fixed, as both callers built here share it; speed and node fill the two configurable
// columns.
ListedCaller caller(std::string name, std::string place, std::string time, std::string speed,
                    std::string node, std::optional<std::vector<int>> colour) {
  return {std::move(name),  std::move(place), "Jan. 5",         std::move(time),
          std::move(speed), std::move(node),  std::move(colour)};
}

const ListedCaller kAlice =
    caller("ALICE BAKER", "SPRINGFIELD, IL", "9:05p", "2400", "1", {{1, 35}});
const ListedCaller kBob = caller("BOB CARTER", "DAYTON, OH", "8:47p", "9600", "2", {{1, 34}});

// Entry n of a long list, in the colour the n-th entry from the bottom got;
// its columns' texts fitted to their widths, 5 and 4.
ListLine numberedLine(int n) {
  // The colour runs through 31 to 37 and the intensity flips after seven entries. For n = 9999, n
  // / 7 is 1428, which is even, and n % 7 is 3, so the prefix gets 0 and 34, and the last column
  // gets 99.
  return {entryPrefix((n / 7) % 2, 31 + n % 7),
          entryBody("CALLER " + std::to_string(n), "PLACE " + std::to_string(n), " Feb.29",
                    "12:00a", fit(std::to_string(n), 5), fit(std::to_string(n % 100), 4))};
}

CallerList readSound(std::string_view bulletin) {
  // The expectation below doesn't stop the test: a damaged list is reported and then goes on as
  // one without callers.
  CallerListReading reading = readCallerList(bulletin);
  EXPECT_EQ("", reading.error);
  // A member of a local isn't moved on return by itself, so without std::move the whole list would
  // be copied.
  return std::move(reading.list);
}

TEST(CallerList, WorkedExampleInEitherVariant) {
  const CallerList colour = readSound(testkit::exampleColourBulletin());
  // The name is an optional; an absent one compares unequal to the text, so no separate check for
  // a value is needed.
  EXPECT_EQ("Example Board", colour.boardName);
  EXPECT_EQ("Baud", colour.column1Heading);
  EXPECT_EQ("Node", colour.column2Heading);
  EXPECT_EQ((std::vector<ListedCaller>{kAlice, kBob}), colour.callers);

  // The plain variant has no colour sequences: the body follows {186} " ".
  const CallerList plain = readSound(testkit::examplePlainBulletin());
  // Copies, since the shared constants carry colours that the plain variant can't hold; the other
  // fields must match unchanged.
  ListedCaller plainAlice = kAlice;
  ListedCaller plainBob = kBob;
  plainAlice.colour = plainBob.colour = std::nullopt;
  EXPECT_EQ("Example Board", plain.boardName);
  EXPECT_EQ("Node", plain.column2Heading);
  EXPECT_EQ((std::vector<ListedCaller>{plainAlice, plainBob}), plain.callers);
}

TEST(CallerList, EmptyLists) {
  // Nothing, a list started over, a frame with no entry in it.
  for (const std::string& bulletin : {std::string(), std::string("\r\n"), std::string("\r\n\r\n"),
                                      sampleBoardBulletin(BulletinVariant::Colour, {})}) {
    const CallerListReading reading = readCallerList(bulletin);
    // The empty error is what tells an empty list from a damaged one, as both come back without
    // callers.
    EXPECT_EQ("", reading.error) << bulletin;
    EXPECT_TRUE(reading.list.callers.empty()) << bulletin;
  }
  // A list started over has no title line to name the board, whereas an empty frame still has one.
  EXPECT_EQ(std::nullopt, readCallerList("\r\n").list.boardName);
  EXPECT_EQ("Example Board",
            readCallerList(sampleBoardBulletin(BulletinVariant::Colour, {})).list.boardName);
}

TEST(CallerList, FullListInOrder) {
  std::vector<ListLine> lines;
  // Counts down because the newest entry stands first, so index i holds entry 9999 - i.
  for (int n = 9999; n >= 1; --n) lines.push_back(numberedLine(n));
  const CallerList list = readSound(sampleBoardBulletin(BulletinVariant::Colour, lines));
  // Stops the test on a wrong count, because the samples below index up to 9998.
  ASSERT_EQ(9999u, list.callers.size());
  // Samples both ends and the middle; index 5000 is entry 4999, whose colour is 0 and 32.
  for (const std::size_t i :
       {std::size_t{0}, std::size_t{1}, std::size_t{5000}, std::size_t{9998}}) {
    const int n = 9999 - static_cast<int>(i);
    // The body was given " Feb.29" and padded numbers; the expected texts are bare because the
    // reader trims both sides of a column.
    const ListedCaller expected = {"CALLER " + std::to_string(n),
                                   "PLACE " + std::to_string(n),
                                   "Feb.29",
                                   "12:00a",
                                   std::to_string(n),
                                   std::to_string(n % 100),
                                   std::vector<int>{(n / 7) % 2, 31 + n % 7}};
    EXPECT_EQ(expected, list.callers[i]) << i;
  }
}

TEST(CallerList, OlderLayoutReadsAsTheDoorWritesItBack) {
  // One line in the current layout and one in the older, so the choice must be made line by line
  // and not once for the list.
  const std::string bulletin = sampleBoardBulletin(
      BulletinVariant::Colour,
      {{entryPrefix(1, 35),
        entryBody("ALICE BAKER", "SPRINGFIELD, IL", " Jan. 5", " 9:05p", " 2400", "  1 ")},
       {entryPrefix(1, 34),
        oldLayoutBody("BOB CARTER", "DAYTON, OH", " Jan. 5", " 8:47p", " 9600", "  2 ")}});
  EXPECT_EQ((std::vector<ListedCaller>{kAlice, kBob}), readSound(bulletin).callers);
}

TEST(CallerList, LinesAroundTheEntries) {
  // The closing blank and edge lie beyond the 73 bytes of the body, so they must not show up in a
  // column.
  const std::string alice = byte(186) + " " + sgr(1, 35) + testkit::aliceBody() + " " + byte(186);
  const std::string bob = byte(186) + " " + sgr(1, 34) + testkit::bobBody() + " " + byte(186);
  // The first line doesn't end with FF, so the list counts as the colour variant with its 9-byte
  // prefix. The line with byte 199 is the separator after which entries begin.
  const std::string head = "\x1b[2J\r\n" + byte(199) + "\r\n";
  struct Row {
    const char* what;
    std::string bulletin;
    std::vector<ListedCaller> callers;
  };
  // Byte 200 ends the list wherever it stands in a line. In the row with it after Alice's closing
  // edge, her line itself becomes the border, so neither she nor Bob is listed.
  const Row rows[] = {
      {"empty lines skipped", head + "\r\n" + alice + "\r\n\r\n" + bob + "\r\n", {kAlice, kBob}},
      {"no bottom border, no last line end", head + alice + "\r\n" + bob, {kAlice, kBob}},
      {"the bottom border ends the list",
       head + alice + "\r\n" + byte(200) + "\r\n" + bob,
       {kAlice}},
      {"a byte 200 in an entry ends it there", head + alice + byte(200) + "\r\n" + bob, {}},
      {"what stands before the edge is dropped", head + "  xy" + alice + "\r\n", {kAlice}},
      {"the end-of-file mark ends the file", head + alice + "\r\n\x1a" + bob, {kAlice}},
      {"NULs dropped", head + std::string("\0", 1) + alice + "\r\n", {kAlice}},
  };
  for (const Row& row : rows) {
    const CallerListReading reading = readCallerList(row.bulletin);
    EXPECT_EQ("", reading.error) << row.what;
    EXPECT_EQ(row.callers, reading.list.callers) << row.what;
    // No title and no header line: nothing to name the board or the columns.
    EXPECT_EQ(std::nullopt, reading.list.boardName) << row.what;
    // With no header line the text searched for headings is empty, and column() returns nothing
    // for positions past its end.
    EXPECT_EQ("", reading.list.column1Heading) << row.what;
  }
}

TEST(CallerList, ColourOfTheKeptPrefix) {
  struct Row {
    std::string sequence;  // the 7 bytes after {186} " "
    std::optional<std::vector<int>> colour;
  };
  // The sequences are 7 bytes long, so the body begins at the same place in each row. "x6" is no
  // number and "\x1b(" no sequence start, so those rows have no colour, while the empty parameters
  // in ";;36" count as 0.
  const Row rows[] = {
      {sgr(0, 31), {{0, 31}}},      {"\x1b[;36m ", std::nullopt},  // ends in a blank, not "m"
      {"\x1b(1;35m", std::nullopt}, {"\x1b[;;36m", {{0, 0, 36}}},
      {"\x1b[1;x6m", std::nullopt}, {"       ", std::nullopt},
  };
  for (const Row& row : rows) {
    const std::string line = byte(186) + " " + row.sequence + testkit::aliceBody();
    // An unreadable colour is not damage: the prefix is split off by its width, so the list must
    // read without error and the name must still be found.
    const CallerList list = readSound("x\r\n" + byte(199) + "\r\n" + line + "\r\n");
    ASSERT_EQ(1u, list.callers.size()) << row.sequence;
    EXPECT_EQ(row.colour, list.callers[0].colour) << row.sequence;
    EXPECT_EQ("ALICE BAKER", list.callers[0].name) << row.sequence;
  }
}

// Entry by entry: each entry's texts lie in the bulletin's own bytes, but
// for a body in the older layout, read from a copy moved to the current
// one; the entries before a damaged line are handed on before it is found.
TEST(CallerList, ReadEntryByEntry) {
  // The lines are 1 the text "x", 2 the separator, 3 Alice, 4 Bob in the older layout and 5 blanks
  // alone, which have no edge.
  const std::string bulletin =
      "x\r\n" + byte(199) + "\r\n" + entryPrefix(1, 35) + testkit::aliceBody() + "\r\n" +
      entryPrefix(1, 34) +
      oldLayoutBody("BOB CARTER", "DAYTON, OH", " Jan. 5", " 8:47p", " 9600", "  2 ") + "\r\n" +
      std::string(77, ' ') + "\r\n";
  // Compares addresses, not contents, to tell a view into the bulletin from one into the reader's
  // own copy.
  const auto inBulletin = [&](std::string_view text) {
    return text.data() >= bulletin.data() && text.data() < bulletin.data() + bulletin.size();
  };
  // Needs the named string above: the constructor taking a temporary is deleted, because the views
  // would outlive its bytes.
  CallerListReader reader(bulletin);
  ASSERT_TRUE(reader.next());
  const ListedCallerView alice = reader.caller();
  EXPECT_EQ("ALICE BAKER", alice.name);
  EXPECT_TRUE(inBulletin(alice.name) && inBulletin(alice.column2));
  // The colour span points into the reader's array, so it is compared before caller() runs for Bob
  // and overwrites it.
  EXPECT_EQ((std::vector<int>{1, 35}),
            std::vector<int>(alice.colour->begin(), alice.colour->end()));
  ASSERT_TRUE(reader.next());
  const ListedCallerView bob = reader.caller();
  // Bytes 48 to 54 of the older body land on 47 to 53, the date's column, in the copy.
  EXPECT_EQ("Jan. 5", bob.date);
  EXPECT_EQ("8:47p", bob.time);
  EXPECT_FALSE(inBulletin(bob.date));
  EXPECT_TRUE(reader.error().empty());
  EXPECT_FALSE(reader.next());
  EXPECT_EQ("a damaged list: line 5 has no left edge (byte 186)", reader.error());
  // A further call must stay false instead of stepping past the damaged line.
  EXPECT_FALSE(reader.next());
}

TEST(CallerList, DamagedListsAreErrorsWithTheirLine) {
  // Three lines, so the first line after it is number 4.
  const std::string head = "\x1b[2J\r\ntitle\r\n" + byte(199) + "\r\n";
  const std::string alice = entryPrefix(1, 35) + testkit::aliceBody();
  // 50 bytes of an older-layout body: blanks at 47 and 48, too short to move.
  const std::string shortOld =
      entryPrefix(1, 34) +
      oldLayoutBody("BOB CARTER", "DAYTON, OH", " Jan. 5", " 8:47p", " 9600", "  2 ").substr(0, 50);
  struct Row {
    std::string bulletin;
    const char* error;
  };
  const Row rows[] = {
      {"some other text\r\n", "no list in it: no separator line (byte 199) under a header"},
      {"\x1b[2J\r\n" + byte(186) + " header\r\n",
       "no list in it: no separator line (byte 199) under a header"},
      {head + alice + "\r\n" + std::string(77, ' ') + "\r\n",
       "a damaged list: line 5 has no left edge (byte 186)"},
      {head + "\r\n" + alice + "\r\n" + shortOld + "\r\n",
       "a damaged list: line 6 holds an entry in the older layout cut short"},
  };
  for (const Row& row : rows) {
    const CallerListReading reading = readCallerList(row.bulletin);
    EXPECT_EQ(row.error, reading.error);
    // Two rows hold a sound entry for Alice before the fault; she must be gone too, as a damaged
    // list yields no callers.
    EXPECT_TRUE(reading.list.callers.empty()) << row.error;
  }
}

}  // namespace
}  // namespace callroll
