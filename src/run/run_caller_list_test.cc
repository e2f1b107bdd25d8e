#include "run/run_caller_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "failure/failure_screens.h"
#include "fakes/fake_platform.h"
#include "support/board_files.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::dropFile;
using testkit::LineChanges;
using Strings = std::vector<std::string>;


struct RunCallerList : ::testing::Test {
  testkit::FakePlatform fake;

  void board(const LineChanges& config = {}, const LineChanges& drop = {}) {
    fake.files.files["callroll.cfg"] = configFile(config);
    fake.files.files["DOOR.SYS"] = dropFile(drop);
  }
  void run() { runCallerList(fake.platform); }
  // Both bulletins as an earlier call by BOB CARTER left them.
  void seedBulletins(const LineChanges& config = {}) {
    testkit::FakePlatform earlier;
    earlier.files.files["callroll.cfg"] = configFile(config);
    earlier.files.files["DOOR.SYS"] = dropFile({{10, "BOB CARTER"}, {20, "XX"}});
    runCallerList(earlier.platform);
    fake.files.files["CALLERS.ANS"] = earlier.files.files["CALLERS.ANS"];
    fake.files.files["CALLERS.ASC"] = earlier.files.files["CALLERS.ASC"];
  }
  bool has(const std::string& path) const { return fake.files.files.count(path) != 0; }
  const std::string& file(const std::string& path) { return fake.files.files[path]; }
  std::size_t count(const std::string& haystack, std::string_view needle) {
    std::size_t found = 0;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
      ++found;
    }
    return found;
  }
};

TEST_F(RunCallerList, NoConfigurationShowsItsScreenAndWritesNothing) {
  run();
  EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events);
  EXPECT_EQ((Strings{"read callroll.cfg"}), fake.files.operations);
}

TEST_F(RunCallerList, AShortConfigurationShowsItsScreen) {
  const std::string full = configFile();
  fake.files.files["callroll.cfg"] = full.substr(0, full.rfind("N\r\n"));
  run();
  EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, NoDropFileShowsItsScreenWithThePath) {
  fake.files.files["callroll.cfg"] = configFile({{2, "/bbs/node1/DOOR.SYS"}});
  run();
  EXPECT_EQ((Strings{"clear", "message:" + dropFileScreen("/bbs/node1/DOOR.SYS")}),
            fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, AFailedLevelListEndsOnlyThatList) {
  board({{5, "3 1E39 20"}, {16, "20"}}, {{1, "COM1:"}});
  run();
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER")) << "not excluded";
  EXPECT_TRUE(fake.port.opened.empty()) << "hidden";
}

TEST_F(RunCallerList, AnExcludedCallerEndsTheRunAtOnce) {
  for (std::string list : {"10 20 30", "1 2 3 4 5 6 7 8 9 20"}) {
    testkit::FakePlatform fresh;
    fresh.files.files["callroll.cfg"] = configFile({{5, list}, {9, "3"}, {16, "20"}});
    fresh.files.files["DOOR.SYS"] = dropFile({{15, "020"}});
    runCallerList(fresh.platform);
    EXPECT_EQ((Strings{"clear"}), fresh.console.events) << list;
    EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS"}), fresh.files.operations);
    EXPECT_TRUE(fresh.speaker.events.empty());
    EXPECT_TRUE(fresh.port.sent.empty());
  }
}

TEST_F(RunCallerList, AHiddenCallerIsListedButShownNothing) {
  board({{9, "1"}, {16, "5 20"}}, {{1, "COM1:"}});
  run();
  EXPECT_EQ(12u + 1, fake.speaker.events.size());
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER"));
  EXPECT_NE(std::string::npos, file("CALLERS.ASC").find("ALICE BAKER"));
  EXPECT_EQ((Strings{"select 1"}), fake.port.calls);
  EXPECT_TRUE(fake.port.sent.empty());
}

TEST_F(RunCallerList, ALevelOfZeroIsInNeitherList) {
  board({{16, ""}}, {{15, ""}, {20, "XX"}});
  run();
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER"));
}

TEST_F(RunCallerList, AFirstRunCreatesBothBulletins) {
  board({}, {{20, "XX"}});
  run();
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS", "lock CALLERS.ANS",
                     "clean CALLERS.ANS", "clean CALLERS.ASC", "clean CALLERS.ANS.damaged",
                     "read CALLERS.ANS", "replace CALLERS.ANS", "replace CALLERS.ASC",
                     "replace CALLERS.ANS", "replace CALLERS.ASC", "unlock CALLERS.ANS"}),
            fake.files.operations);
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("These are the last 1 Callers"));
  EXPECT_NE(std::string::npos, file("CALLERS.ASC").find("These are the last 1 Callers"));
  EXPECT_EQ((Strings{"clear", "clear", "clear", "clear"}), fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, TheListGrowsAndBothVariantsKeepTheSameEntries) {
  board({}, {{20, "XX"}});
  run();
  fake.files.files["DOOR.SYS"] = dropFile({{10, "BOB CARTER"}, {20, "XX"}});
  run();
  fake.files.files["DOOR.SYS"] = dropFile({{10, "CAROL DAY"}, {20, "XX"}});
  run();
  for (const std::string path : {"CALLERS.ANS", "CALLERS.ASC"}) {
    const std::string& bulletin = file(path);
    EXPECT_NE(std::string::npos, bulletin.find("These are the last 3 Callers")) << path;
    EXPECT_LT(bulletin.find("CAROL DAY"), bulletin.find("BOB CARTER")) << path;
    EXPECT_LT(bulletin.find("BOB CARTER"), bulletin.find("ALICE BAKER")) << path;
  }
}

TEST_F(RunCallerList, TheListHoldsAtMostCallerCount) {
  board({{6, "2"}}, {{20, "XX"}});
  for (std::string name : {"FIRST", "SECOND", "THIRD"}) {
    fake.files.files["DOOR.SYS"] = dropFile({{10, name}, {20, "XX"}});
    run();
  }
  EXPECT_EQ(std::string::npos, file("CALLERS.ANS").find("FIRST"));
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("SECOND"));
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("These are the last 2 Callers"));
}

TEST_F(RunCallerList, NothingIsShownOrOpenedUnlessAsked) {
  struct Case {
    LineChanges config;
    LineChanges drop;
  } const cases[] = {
      {{{13, "N"}}, {{1, "COM1:"}}},
      {{}, {{1, "COM1:"}, {20, "7e"}}},
      {{}, {{1, "COM1:"}, {20, "gr"}}},
  };
  for (const auto& c : cases) {
    testkit::FakePlatform fresh;
    fresh.files.files["callroll.cfg"] = configFile(c.config);
    fresh.files.files["DOOR.SYS"] = dropFile(c.drop);
    runCallerList(fresh.platform);
    EXPECT_EQ((Strings{"select 1"}), fresh.port.calls);
    EXPECT_TRUE(fresh.port.sent.empty());
    EXPECT_EQ(1u, fresh.files.files.count("CALLERS.ASC"));
  }
}

TEST_F(RunCallerList, AColourCallerWhoStopsLeavesThePlainBulletinAsItWas) {
  // Enough blank lines that the list runs past its first page.
  seedBulletins({{11, "25"}});
  board({{11, "25"}}, {{1, "COM1:"}});
  fake.files.files["CALLERS.ASC"] = "old plain list\r\n";
  fake.port.input = {-1, 'S'};
  run();
  EXPECT_EQ("old plain list\r\n", file("CALLERS.ASC"));
  EXPECT_EQ((Strings{"\x20\x0a", "\x20"}),
            Strings(fake.port.sent.end() - 2, fake.port.sent.end()));
  EXPECT_EQ("close", fake.port.calls.back());
}

TEST_F(RunCallerList, APlainCallerSeesThePlainBulletinOnly) {
  board({}, {{1, "COM2:"}, {20, "NG"}});
  fake.console.endWhenKeysRunOut = true;
  fake.port.input = {'x'};
  run();
  ASSERT_FALSE(fake.port.sent.empty());
  EXPECT_EQ("\x0c", fake.port.sent.front());
  EXPECT_EQ("{NS\x0c\x0a\x0d", fake.port.sent[1]);
  EXPECT_EQ(2, fake.port.opened.front().portNumber);
  EXPECT_EQ((Strings{"\x20\x0a", "\x20"}),
            Strings(fake.port.sent.end() - 2, fake.port.sent.end()));
}

TEST_F(RunCallerList, ALocalCallerWhoseKeyboardEndsGoesToTheEndStep) {
  board();
  fake.console.endWhenKeysRunOut = true;
  run();
  EXPECT_TRUE(fake.port.calls.empty());
  EXPECT_EQ("clear", fake.console.events.back());
  EXPECT_FALSE(has("CALLROLL.Err"));
  EXPECT_EQ("\r\n", file("CALLERS.ASC")) << "pass 2 never ran";
}

TEST_F(RunCallerList, ABulletinThatCannotBeWrittenIsLogged) {
  seedBulletins();
  board({}, {{20, "XX"}});
  fake.files.files["CALLERS.ASC"] = "old plain\r\n";
  fake.files.replaceFailures["CALLERS.ASC"] = 70;
  run();
  EXPECT_EQ("Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n",
            file("CALLROLL.Err"));
  EXPECT_EQ("message:Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n",
            fake.console.events.back());
  EXPECT_EQ("old plain\r\n", file("CALLERS.ASC"));
}

TEST_F(RunCallerList, AListThatCannotBeReadNowIsLoggedNotStartedOver) {
  seedBulletins();
  const std::string colour = file("CALLERS.ANS");
  const std::string plain = file("CALLERS.ASC");
  board({}, {{20, "XX"}});
  for (int failure : {57, 67, 70, 75}) {
    fake.files.readFailures["CALLERS.ANS"] = failure;
    fake.files.files.erase("CALLROLL.Err");
    run();
    EXPECT_EQ("Error " + std::to_string(failure).insert(0, " ") + "at line # 400  ->\r\n",
              file("CALLROLL.Err"));
    EXPECT_EQ(colour, file("CALLERS.ANS")) << failure;
    EXPECT_EQ(plain, file("CALLERS.ASC")) << failure;
  }
}

TEST_F(RunCallerList, AResetThatFailsIsReportedWithStep300) {
  board({}, {{20, "XX"}});
  fake.files.replaceFailures["CALLERS.ANS"] = 76;
  run();
  EXPECT_EQ("message:\r\nPath not found in step 300\r\n", fake.console.events.back());
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, ABulletinDeletedBeforeItIsShownIsLoggedAtStep900) {
  seedBulletins();
  board({}, {{1, "COM1:"}});
  fake.files.failOperation = 5;  // cfg, drop file, history, colour write, then the showing
  fake.files.countdownFailure = 53;
  run();
  EXPECT_EQ("Error  53at line # 900  ->\r\n", file("CALLROLL.Err"));
  EXPECT_EQ("close", fake.port.calls.back());
  EXPECT_EQ(0, std::count(fake.port.sent.begin(), fake.port.sent.end(), "\x20"));
}

TEST_F(RunCallerList, TheListLockIsGivenUpBeforeAShowing) {
  seedBulletins();
  board({}, {{1, "COM1:"}});
  fake.console.endWhenKeysRunOut = true;
  fake.port.input = {'x'};
  run();
  const auto& operations = fake.files.operations;
  const auto unlock = std::find(operations.begin(), operations.end(), "unlock CALLERS.ANS");
  ASSERT_NE(operations.end(), unlock);
  EXPECT_EQ("read CALLERS.ANS", *(unlock + 1)) << "the showing reads the bulletin after the unlock";
}

TEST_F(RunCallerList, WithoutTheListLockTheRunGoesOn) {
  board({}, {{20, "XX"}});
  fake.files.lockAvailable = false;
  run();
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER"));
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// Another node's call on the same bulletins: both as they are after it.
std::pair<std::string, std::string> bulletinsAfterCall(const std::string& name,
                                                       const testkit::FakeFileSystem& before) {
  testkit::FakePlatform other;
  other.files.files = before.files;
  other.files.files["DOOR.SYS"] = dropFile({{10, name}, {20, "XX"}});
  runCallerList(other.platform);
  return {other.files.files["CALLERS.ANS"], other.files.files["CALLERS.ASC"]};
}

TEST_F(RunCallerList, ANewerListWrittenAfterTheReadingIsReadAgainAndKept) {
  seedBulletins();
  board({}, {{20, "XX"}});
  const auto [colour, plain] = bulletinsAfterCall("CAROL DAY", fake.files);
  fake.files.beforeChecks = {[&] {
    fake.files.putFile("CALLERS.ANS", colour);
    fake.files.putFile("CALLERS.ASC", plain);
  }};
  run();
  EXPECT_EQ((Strings{"read CALLERS.ANS", "keep CALLERS.ANS", "read CALLERS.ANS",
                     "replace CALLERS.ANS", "replace CALLERS.ASC"}),
            Strings(fake.files.operations.end() - 6, fake.files.operations.end() - 1));
  for (const std::string path : {"CALLERS.ANS", "CALLERS.ASC"}) {
    const std::string& bulletin = file(path);
    EXPECT_NE(std::string::npos, bulletin.find("These are the last 3 Callers")) << path;
    EXPECT_LT(bulletin.find("ALICE BAKER"), bulletin.find("CAROL DAY")) << path;
    EXPECT_LT(bulletin.find("CAROL DAY"), bulletin.find("BOB CARTER")) << path;
  }
}

TEST_F(RunCallerList, ANewerListBeforeThePlainBulletinLeavesItsPlainBulletinAlone) {
  seedBulletins();
  board({}, {{20, "XX"}});
  std::pair<std::string, std::string> newer;
  fake.files.beforeChecks = {nullptr, [&] {
                               newer = bulletinsAfterCall("CAROL DAY", fake.files);
                               fake.files.putFile("CALLERS.ANS", newer.first);
                               fake.files.putFile("CALLERS.ASC", newer.second);
                             }};
  run();
  EXPECT_EQ("keep CALLERS.ASC", fake.files.operations.end()[-2]);
  EXPECT_EQ(newer.first, file("CALLERS.ANS"));
  EXPECT_EQ(newer.second, file("CALLERS.ASC"));
  EXPECT_NE(std::string::npos, newer.second.find("ALICE BAKER")) << "the newer list holds this caller";
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, AListRewrittenWithoutEndIsLoggedAndLeftWhole) {
  seedBulletins();
  board({}, {{20, "XX"}});
  const std::string colour = file("CALLERS.ANS");
  for (int other = 0; other < 100; ++other) {
    fake.files.beforeChecks.push_back([&] { fake.files.putFile("CALLERS.ANS", colour); });
  }
  run();
  EXPECT_EQ(100, std::count(fake.files.operations.begin(), fake.files.operations.end(),
                            "keep CALLERS.ANS"));
  EXPECT_EQ("Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n",
            file("CALLROLL.Err"));
  EXPECT_EQ(colour, file("CALLERS.ANS"));
}

TEST_F(RunCallerList, ADamagedListIsKeptAsideBeforeItStartsOver) {
  board({}, {{20, "XX"}});
  fake.files.files["CALLERS.ANS"] = "typed by the sysop\n";
  run();
  EXPECT_EQ("typed by the sysop\n", file("CALLERS.ANS.damaged"));
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("These are the last 1 Callers"));
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// Every file operation of a run fails in turn: each ends with a sane result.
TEST_F(RunCallerList, EveryFileOperationCanFail) {
  for (int failure : {53, 57, 61, 70, 75, 76}) {
    for (int operation = 1; operation <= 8; ++operation) {
      testkit::FakePlatform fresh;
      fresh.files.files["callroll.cfg"] = configFile();
      fresh.files.files["DOOR.SYS"] = dropFile({{10, "NEW CALLER"}});
      fresh.files.files["CALLERS.ANS"] = "";
      fresh.console.endWhenKeysRunOut = true;
      fresh.files.failOperation = operation;
      fresh.files.countdownFailure = failure;
      runCallerList(fresh.platform);
      const std::string& last = fresh.console.events.back();
      const bool screen = last.starts_with("message:");
      const bool ended = last == "clear";
      EXPECT_TRUE(screen || ended) << failure << " at operation " << operation << ": " << last;
      const std::string& colour = fresh.files.files["CALLERS.ANS"];
      EXPECT_TRUE(colour.empty() || colour == "\r\n" || colour.find("NEW CALLER") != std::string::npos)
          << failure << " at operation " << operation;
    }
  }
}

}  // namespace
}  // namespace callroll
