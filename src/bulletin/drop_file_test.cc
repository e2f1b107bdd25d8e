#include "bulletin/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_files.h"

namespace callroll {
namespace {

using testkit::dropFile;
using testkit::LineChanges;

// Every field, in order, so that two readings compare in one assertion.
std::vector<std::string> fieldsOf(const CallerInfo& caller) {
  return {caller.portText,    caller.speedText,   caller.nodeText,     caller.lockedSpeedText,
          caller.name,        caller.place,       caller.levelText,    caller.graphicsText,
          caller.displayMode, caller.uploadsText, caller.downloadsText};
}

TEST(ParseDropFile, TakesTheLinesUsed) {
  const CallerInfo caller =
      parseDropFile(dropFile({{1, "COM2:"}, {4, "3"}, {5, "19200"}, {28, "7"}, {29, "12"}}));
  EXPECT_EQ("COM2:", caller.portText);
  EXPECT_EQ("2400", caller.speedText);
  EXPECT_EQ("3", caller.nodeText);
  EXPECT_EQ("19200", caller.lockedSpeedText);
  EXPECT_EQ("ALICE BAKER             ", caller.name);
  EXPECT_EQ("SPRINGFIELD, IL    ", caller.place);
  EXPECT_EQ("20", caller.levelText);
  EXPECT_EQ("GR", caller.graphicsText);
  EXPECT_EQ("GR", caller.displayMode);
  EXPECT_EQ("7", caller.uploadsText);
  EXPECT_EQ("12", caller.downloadsText);
}

TEST(ParseDropFile, LfOnlyFilesReadAlike) {
  const CallerInfo caller = parseDropFile(dropFile({{10, "BOB"}, {20, "NG"}}, "\n"));
  EXPECT_EQ("BOB" + std::string(21, ' '), caller.name);
  EXPECT_EQ("NG", caller.displayMode);
}

// A byte-order mark, as Windows editors write one, is no part of line 1.
// A file holding NULs is read from a copy without them: every field comes
// out of that reading whole (the sanitizers' run catches a field that
// outlived the copy).
TEST(ParseDropFile, NulsAreDroppedFromEveryField) {
  std::string withNuls = dropFile({{10, "BOB"}, {20, "NG"}});
  withNuls.insert(withNuls.find("BOB") + 1, 1, '\0');
  withNuls.insert(withNuls.find("NG"), 1, '\0');
  EXPECT_EQ(fieldsOf(parseDropFile(dropFile({{10, "BOB"}, {20, "NG"}}))),
            fieldsOf(parseDropFile(withNuls)));
}

TEST(ParseDropFile, AByteOrderMarkStartsNoLine) {
  const std::string plain = dropFile({{1, "COM2:"}});
  EXPECT_EQ(fieldsOf(parseDropFile(plain)), fieldsOf(parseDropFile("\xEF\xBB\xBF" + plain)));
}

TEST(ParseDropFile, EmptyAndShortFiles) {
  for (const std::string& file : {std::string(), std::string("COM0:\r\n2400\r\n\r\n")}) {
    const CallerInfo caller = parseDropFile(file);
    EXPECT_EQ(std::string(24, ' '), caller.name);
    EXPECT_EQ(std::string(19, ' '), caller.place);
    EXPECT_EQ("", caller.levelText);
    EXPECT_EQ("", caller.displayMode);
  }
}

TEST(ParseDropFile, FieldWidths) {
  const CallerInfo caller =
      parseDropFile(dropFile({{10, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"}, {11, "TOWN "}}));
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX", caller.name);
  EXPECT_EQ("TOWN " + std::string(14, ' '), caller.place);
}

// A modern board writes the name as typed, in UTF-8; fitting counts characters.
TEST(ParseDropFile, Utf8NameAndPlaceTakenIntoCodePage437) {
  const std::string name =
      "J\xC3\xBCrgen M\xC3\xBCller-\xC3\x89tienne Stra\xC3\x9F"
      "e";
  const std::string place = "Z\xC3\xBCrich \xE2\x82\xAC";
  const CallerInfo caller = parseDropFile(dropFile({{10, name}, {11, place}}));
  EXPECT_EQ("J\x81rgen M\x81ller-\x90tienne St", caller.name);
  EXPECT_EQ("Z\x81rich ?" + std::string(11, ' '), caller.place);
  // Code page 437 as a DOS board writes it stays as it is.
  EXPECT_EQ("M\x81LLER" + std::string(18, ' '), parseDropFile(dropFile({{10, "M\x81LLER"}})).name);
}

TEST(ParseDropFile, GraphicsModes) {
  struct Case {
    std::string line;
    std::string displayMode;
  } const cases[] = {{"7E", "GR"}, {"NG", "NG"}, {"GR", "GR"},
                     {"gr", "gr"}, {"7e", "7e"}, {"7E ", "7E "}};
  for (const auto& c : cases) {
    const CallerInfo caller = parseDropFile(dropFile({{20, c.line}}));
    EXPECT_EQ(c.line, caller.graphicsText);
    EXPECT_EQ(c.displayMode, caller.displayMode) << c.line;
  }
}

// Only the first 60 lines are kept: later lines, however many, change no field.
TEST(ParseDropFile, LinesPast60ChangeNothing) {
  LineChanges later;
  for (int number = 61; number <= 300; ++number) later[number] = "LINE " + std::to_string(number);
  EXPECT_EQ(fieldsOf(parseDropFile(dropFile({{60, ""}}))),
            fieldsOf(parseDropFile(dropFile(later))));
}

TEST(LevelListed, Samples) {
  const LevelList list = {10, 20, 30, 0, 0, 0, 0, 0, 0, 99};
  EXPECT_TRUE(levelListed(list, 20));
  EXPECT_TRUE(levelListed(list, 99));
  EXPECT_FALSE(levelListed(list, 25));
  EXPECT_FALSE(levelListed(list, 0));
  EXPECT_FALSE(levelListed(LevelList{}, 0));
}

}  // namespace
}  // namespace callroll
