#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "config/built_in_words.h"
#include "config/config_lines.h"
#include "core/run_failure.h"
#include "support/board_files.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::LineChanges;

RunConfig read(const LineChanges& changes) {
  ConfigLines raw;
  return readConfig(configFile(changes), raw);
}

// The sample configuration with one line replaced.
RunConfig readWith(int lineNumber, std::string value) {
  return read({{lineNumber, std::move(value)}});
}

bool failsWith(int lineNumber, std::string value) {
  try {
    readWith(lineNumber, std::move(value));
    return false;
  } catch (const RunFailure&) {
    return true;
  }
}

TEST(ReadConfig, TakesEveryLine) {
  const RunConfig config = read({});
  EXPECT_EQ("Example Board", config.boardName);
  EXPECT_EQ("DOOR.SYS", config.dropFilePath);
  EXPECT_EQ("CALLERS.ASC", config.plainBulletinPath);
  EXPECT_EQ("CALLERS.ANS", config.colourBulletinPath);
  EXPECT_EQ(10, config.callerCount);
  EXPECT_EQ(1, config.column1Choice);
  EXPECT_EQ(1, config.column2Choice);
  EXPECT_EQ(0, config.alarm);
  EXPECT_FALSE(config.useHeadCodeY);
  EXPECT_EQ(1, config.blankLines);
  EXPECT_EQ("\x1b[1;37;40m", config.titleColourSequence);
  EXPECT_TRUE(config.showToCaller);
  EXPECT_FALSE(config.useLockedSpeed);
  EXPECT_EQ("{PB", config.headCodeY);
  EXPECT_EQ("{NS", config.headCodeN);
  EXPECT_FALSE(config.useFossil);
}

TEST(ReadConfig, LineEndsOfEveryKind) {
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    ConfigLines raw;
    EXPECT_EQ("CALLERS.ANS", readConfig(configFile({}, end), raw).colourBulletinPath);
  }
}

// A byte-order mark before line 1 is skipped, so the board's name does not
// start with it (it showed as '?' in the title).
TEST(ReadConfig, AByteOrderMarkIsNoPartOfTheBoardName) {
  ConfigLines raw;
  EXPECT_EQ("Example Board", readConfig("\xEF\xBB\xBF" + configFile(), raw).boardName);
}

TEST(ReadConfig, FileLength) {
  ConfigLines raw;
  const std::string full = configFile();
  const std::string sixteen = full.substr(0, full.rfind("N\r\n"));
  EXPECT_THROW(readConfig(sixteen, raw), RunFailure);
  EXPECT_EQ("DOOR.SYS", readConfig(full + "an eighteenth line\r\n", raw).dropFilePath);
  EXPECT_THROW(readConfig("", raw), RunFailure);
}

TEST(ReadConfig, CommentsAndBlanks) {
  EXPECT_TRUE(readWith(13, "Y ; show it").showToCaller);
  EXPECT_FALSE(readWith(13, " Y").showToCaller);
  EXPECT_FALSE(readWith(13, "Yes").showToCaller);
  EXPECT_TRUE(readWith(13, "y").showToCaller);
  EXPECT_FALSE(readWith(13, "; Y").showToCaller);
  EXPECT_EQ("  Name", readWith(1, "  Name   ; comment").boardName);
  EXPECT_EQ("x\t", readWith(3, "x\t  ").plainBulletinPath);
}

TEST(ReadConfig, YFlags) {
  EXPECT_TRUE(readWith(14, "y").useLockedSpeed);
  EXPECT_TRUE(readWith(10, "y").useHeadCodeY);
  EXPECT_TRUE(readWith(17, "Y").useFossil);
  EXPECT_FALSE(readWith(17, "y").useFossil);
}

TEST(ReadConfig, BoardNamePlaceholder) {
  EXPECT_EQ("[+-------+---------+--------+]", readWith(1, "0").boardName);
  EXPECT_EQ("[+-------+---------+--------+]", readWith(1, "").boardName);
  EXPECT_EQ("[+-------+---------+--------+]", readWith(1, "; no name").boardName);
  EXPECT_EQ("00", readWith(1, "00").boardName);
}

// A sysop's UTF-8 editor writes "Café"; a DOS editor wrote the byte 130.
TEST(ReadConfig, BoardNameInUtf8TakenIntoCodePage437) {
  EXPECT_EQ("  Caf\x82 \x9c", readWith(1, "  Caf\xC3\xA9 \xC2\xA3").boardName);
  EXPECT_EQ("Caf\x82", readWith(1, "Caf\x82").boardName);
}

TEST(ReadConfig, CallerCountIsAWholeNumberFrom1To9999) {
  EXPECT_EQ(1, readWith(6, "1").callerCount);
  EXPECT_EQ(9999, readWith(6, "9999").callerCount);
  for (std::string bad : {"0", "-3", "2.5", "", "abc", "10000", "1E30"}) {
    EXPECT_TRUE(failsWith(6, bad)) << bad;
  }
}

TEST(ReadConfig, BlankLines) {
  struct Case {
    std::string line;
    int blankLines;
  } const cases[] = {{"0", 1}, {"-3", 1}, {"", 1}, {"2.5", 2}, {"3", 3}, {"32767", 32767}};
  for (const auto& c : cases) EXPECT_EQ(c.blankLines, readWith(11, c.line).blankLines) << c.line;
  EXPECT_TRUE(failsWith(11, "1E9"));
}

TEST(ReadConfig, TitleColours) {
  struct Case {
    std::string line;
    std::string sequence;
  } const cases[] = {
      {"1", "\x1b[1;37;40m"},
      {"2", "\x1b[1;33;40m"},
      {"3", "\x1b[1;30;40m"},
      {"4", "\x1b[1;32;40m"},
      {"5", "\x1b[1;36;40m"},
      {"6", "\x1b[1;34;40m"},
      {"7", "\x1b[1;35;40m"},
      {"8", "\x1b[1;31;40m"},
      {"9", "\x1b[0;33;40m"},
      {"10", "\x1b[0;32;40m"},
      {"11", "\x1b[0;36;40m"},
      {"12", "\x1b[0;34;40m"},
      {"13", "\x1b[0;31;40m"},
      {"14", ""},
      {"16", "\x1b[1;33;40m"},
      {"20", ""},
      {"30", ""},
      {"0", ""},
      {"", ""},
      {"2.9", "\x1b[1;33;40m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sequence, readWith(12, c.line).titleColourSequence) << c.line;
  }
  EXPECT_TRUE(failsWith(12, "31"));
}

// Each colour's name says its ANSI sequence: bright, light, dark and
// yellow are the bold intensity 1, brown and the plain colours 0; the
// colour's number is 30 plus black 0 (grey), red 1, green 2, yellow or
// brown 3, blue 4, magenta 5, cyan 6, white 7.
TEST(ReadConfig, TitleColourNamesSayTheirSequences) {
  const std::pair<std::string_view, int> kColours[] = {{"grey", 0},    {"red", 1},   {"green", 2},
                                                       {"yellow", 3},  {"brown", 3}, {"blue", 4},
                                                       {"magenta", 5}, {"cyan", 6},  {"white", 7}};
  for (std::size_t index = 0; index < kTitleColours.size(); ++index) {
    const std::string_view name = kTitleColours[index].name;
    const bool bold = name.starts_with("bright") || name.starts_with("light") ||
                      name.starts_with("dark") || name == "yellow";
    int colour = -1;
    for (const auto& [word, number] : kColours) {
      if (name.ends_with(word)) colour = number;
    }
    ASSERT_GE(colour, 0) << name;
    const std::string expected =
        "\x1b[" + std::to_string(bold ? 1 : 0) + ";" + std::to_string(30 + colour) + ";40m";
    EXPECT_EQ(expected, readWith(12, std::to_string(index + 1)).titleColourSequence) << name;
  }
}

// A line the table calls a number is read as one (a number too large fails
// the file); the others are not.
TEST(ReadConfig, LineKindsAreHowTheLinesAreRead) {
  for (int number = 1; number <= kConfigLineCount; ++number) {
    const bool numberLine =
        kConfigLines[static_cast<std::size_t>(number - 1)].kind == LineKind::Number;
    EXPECT_EQ(numberLine, failsWith(number, "1E39")) << "line " << number;
  }
}

TEST(ReadConfig, BoardTypes) {
  struct Case {
    std::string line;
    std::string headCodeY;
    std::string headCodeN;
  } const cases[] = {
      {"1", "\x05\x10", "\x02"},
      {"2", "{PB", "{NS"},
      {"3", "\x05\x01", "\x0c"},
      {"4", " ", "\x02"},
      {"5", "", ""},
      {"16", "", ""},
      {"0", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const RunConfig config = readWith(15, c.line);
    EXPECT_EQ(c.headCodeY, config.headCodeY) << c.line;
    EXPECT_EQ(c.headCodeN, config.headCodeN) << c.line;
  }
  EXPECT_TRUE(failsWith(15, "17"));
  EXPECT_EQ("{PB", read({{10, "y"}}).headCode());
}

TEST(ReadConfig, ANumberTooLargeIsAConfigurationFailure) {
  EXPECT_TRUE(failsWith(9, "1E39"));
  EXPECT_TRUE(failsWith(7, "1E39"));
}

TEST(BuiltInWord, CountsRunOnIntoTheNextGroups) {
  EXPECT_EQ("a", builtInWord(WordGroup::TitleColours, 1));
  EXPECT_EQ("a", builtInWord(WordGroup::TitleColours, 15));
  EXPECT_EQ("Jan", builtInWord(WordGroup::BoardTypes, 5));
  EXPECT_EQ("Sept", builtInWord(WordGroup::Months, 9));
  EXPECT_EQ("Dec", builtInWord(WordGroup::Months, 12));
  EXPECT_FALSE(builtInWord(WordGroup::Months, 0));
  EXPECT_FALSE(builtInWord(WordGroup::Months, -2));
  EXPECT_THROW(builtInWord(WordGroup::Months, 13), RunFailure);
}

TEST(ReadLevelList, Samples) {
  struct Case {
    std::string line;
    LevelList list;
  } const cases[] = {
      {"", {}},
      {"10 20,25 abc 30", {10, 20}},
      {"5 10 15 20 25 30 35 40 45 50 55", {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
      {"   7    8", {7, 8}},
      {"7\t8 9", {78, 9}},
      {"0 5", {}},
  };
  for (const auto& c : cases) {
    LevelList list{};
    readLevelList(c.line, list);
    EXPECT_EQ(c.list, list) << c.line;
  }
}

TEST(ReadLevelList, AFailureKeepsThePlacesFilled) {
  LevelList list{};
  EXPECT_THROW(readLevelList("3 4 1E39 6", list), RunFailure);
  EXPECT_EQ((LevelList{3, 4}), list);
}

}  // namespace
}  // namespace callroll
