#include "run/run_caller_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "core/run_failure.h"
#include "failure/failure_report.h"
#include "failure/failure_screens.h"
#include "fakes/fake_platform.h"
#include "platform/linux/storage/linux_file_system.h"
#include "support/board_files.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::dropFile;
using testkit::LineChanges;
using Strings = std::vector<std::string>;

// The tests' run() calls share this one fake, so files and recorded operations carry over from one
// run to the next. A test that needs an empty record for each case builds a fresh FakePlatform
// instead.
struct RunCallerList : ::testing::Test {
  testkit::FakePlatform fake;

  // Replaces just these two files and leaves the bulletins alone, so it can follow seedBulletins
  // or be called again between runs. With no changes the caller is ALICE BAKER, level 20, on the
  // local keyboard, and gets the colour bulletin.
  void board(const LineChanges& config = {}, const LineChanges& drop = {}) {
    fake.files.files["callroll.cfg"] = configFile(config);
    fake.files.files["DOOR.SYS"] = dropFile(drop);
  }
  void run() { runCallerList(fake.platform); }
  // Both bulletins as an earlier call by BOB CARTER left them.
  void seedBulletins(const LineChanges& config = {}) {
    // The earlier call gets its own platform, so none of its operations or events show up in the
    // records of the run under test. Just the two bulletins are copied across.
    testkit::FakePlatform earlier;
    earlier.files.files["callroll.cfg"] = configFile(config);
    earlier.files.files["DOOR.SYS"] = dropFile({{10, "BOB CARTER"}, {20, "XX"}});
    runCallerList(earlier.platform);
    fake.files.files["CALLERS.ANS"] = earlier.files.files["CALLERS.ANS"];
    fake.files.files["CALLERS.ASC"] = earlier.files.files["CALLERS.ASC"];
  }
  bool has(const std::string& path) const { return fake.files.files.count(path) != 0; }
  // Indexing creates an empty entry for a path that is not there. A missing file therefore
  // compares as empty text, and has() for the same path is true afterwards, so ask has() first.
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

// The attempt to read is recorded even though the file is missing. That it stands alone proves
// that neither the drop file nor the list lock was touched.
TEST_F(RunCallerList, NoConfigurationShowsItsScreenAndWritesNothing) {
  run();
  EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events);
  EXPECT_EQ((Strings{"read callroll.cfg"}), fake.files.operations);
}

TEST_F(RunCallerList, AShortConfigurationShowsItsScreen) {
  const std::string full = configFile();
  // Cuts the text from its last "N" line on, so the configuration ends too early while the lines
  // before the cut stay valid.
  fake.files.files["callroll.cfg"] = full.substr(0, full.rfind("N\r\n"));
  run();
  EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, NoDropFileShowsItsScreenWithThePath) {
  // A path other than the plain DOOR.SYS shows that the screen names the configured file and not a
  // fixed one.
  fake.files.files["callroll.cfg"] = configFile({{2, "/bbs/node1/DOOR.SYS"}});
  run();
  EXPECT_EQ((Strings{"clear", "message:" + dropFileScreen("/bbs/node1/DOOR.SYS")}),
            fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, AFailedLevelListEndsOnlyThatList) {
  // The caller's level, 20, is in both lists. In the first it follows 1E39, where reading stops,
  // so it is not reached and the caller is not excluded; the second list is still read and hides
  // the caller.
  board({{5, "3 1E39 20"}, {16, "20"}}, {{1, "COM1:"}});
  run();
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER")) << "not excluded";
  EXPECT_TRUE(fake.port.opened.empty()) << "hidden";
}

TEST_F(RunCallerList, AnExcludedCallerEndsTheRunAtOnce) {
  // The level matches in the middle of a list and as its tenth entry. The drop file says "020", so
  // levels are compared as numbers and not as text.
  for (std::string list : {"10 20 30", "1 2 3 4 5 6 7 8 9 20"}) {
    testkit::FakePlatform fresh;
    // The speaker setting and the second list would both have an effect later in a run. Neither
    // may show here, because exclusion comes before the sound, the lock and the bulletins.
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
  // The port is selected but neither opened nor closed, so a lone "select 1" is the mark of a
  // remote call to which nothing was shown.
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
  // The list started over goes into both; then the plain bulletin of the
  // new list is written ahead, and put in place after the colour one.
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS", "lock CALLERS.ANS",
                     "clean CALLERS.ANS CALLERS.ASC CALLERS.ANS.damaged", "read CALLERS.ANS",
                     "replace CALLERS.ANS", "replace CALLERS.ASC", "prepare CALLERS.ASC",
                     "replace CALLERS.ANS", "replace CALLERS.ASC", "unlock CALLERS.ANS"}),
            fake.files.operations);
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("These are the last 1 Callers"));
  EXPECT_NE(std::string::npos, file("CALLERS.ASC").find("These are the last 1 Callers"));
  EXPECT_EQ((Strings{"clear", "clear", "clear", "clear"}), fake.console.events);
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// Newest callers come first, so after ALICE, BOB and CAROL the order in the file is CAROL, BOB,
// ALICE. Each run has to read back what the one before it wrote.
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
  // With room for 2, the third call pushes the oldest entry out: FIRST goes, SECOND and THIRD
  // stay, and the heading counts 2 and not 3.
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

// A colour caller whose showing ends at the first MORE prompt, by asking to
// stop or by hanging up there, is sent nothing more, yet the run still
// writes the plain bulletin before its end step: both list the caller.
TEST_F(RunCallerList, AColourShowingEndedEarlyStillWritesThePlainBulletin) {
  // Enough blank lines that the list runs past its first page.
  seedBulletins({{11, "25"}});
  const std::string prompt = "\rMORE;(S)top,  or Continue.. ";
  const auto callEndedAtThePrompt = [&](std::deque<int> input, int carrierLostFromCheck) {
    auto call = std::make_unique<testkit::FakePlatform>();
    call->files.files = fake.files.files;
    call->files.files["callroll.cfg"] = configFile({{11, "25"}});
    call->files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}, {10, "DORA EVANS"}});
    call->files.files["CALLERS.ASC"] = "old plain list\r\n";
    call->port.input = std::move(input);
    call->port.carrierLostFromCheck = carrierLostFromCheck;
    runCallerList(call->platform);
    EXPECT_EQ(0u, call->files.files.count("CALLROLL.Err"));
    for (const char* bulletin : {"CALLERS.ANS", "CALLERS.ASC"}) {
      EXPECT_EQ(1u, count(call->files.files[bulletin], "DORA EVANS")) << bulletin;
      EXPECT_EQ(1u, count(call->files.files[bulletin], "BOB CARTER")) << bulletin;
    }
    EXPECT_EQ(1, std::count(call->port.sent.begin(), call->port.sent.end(), prompt));
    EXPECT_EQ("close", call->port.calls.back());
    return call;
  };

  // Each call ends with the sign-off.
  const Strings signOff = {"\x20\x0a", "\x20"};
  const auto stopped = callEndedAtThePrompt({-1, 'S'}, 0);
  EXPECT_EQ(signOff, Strings(stopped->port.sent.end() - 2, stopped->port.sent.end()));

  // The same call losing its carrier at the prompt's second look: nothing
  // goes out after the prompt but the sign-off, which the line drops.
  const auto& calls = stopped->port.calls;
  const auto firstLook = std::find(calls.begin(), calls.end(), std::string("inputWaiting"));
  const auto checksToThePrompt =
      static_cast<int>(std::count(calls.begin(), firstLook, "carrierLost"));
  const auto hungUp = callEndedAtThePrompt({-1, -1, -1}, checksToThePrompt + 2);
  const Strings expectedEnd = {prompt, signOff[0], signOff[1]};
  EXPECT_EQ(expectedEnd, Strings(hungUp->port.sent.end() - 3, hungUp->port.sent.end()));
}

TEST_F(RunCallerList, APlainCallerSeesThePlainBulletinOnly) {
  board({}, {{1, "COM2:"}, {20, "NG"}});
  fake.console.endWhenKeysRunOut = true;
  fake.port.input = {'x'};
  run();
  ASSERT_FALSE(fake.port.sent.empty());
  EXPECT_EQ("\x0c", fake.port.sent.front());
  EXPECT_EQ("{NS\x0c\x0a\x0d", fake.port.sent[1]);
  // The number comes from the drop file's "COM2:", so a port fixed at 1 would fail here.
  EXPECT_EQ(2, fake.port.opened.front().portNumber);
  EXPECT_EQ((Strings{"\x20\x0a", "\x20"}), Strings(fake.port.sent.end() - 2, fake.port.sent.end()));
}

TEST_F(RunCallerList, ALocalCallerWhoseKeyboardEndsGoesToTheEndStep) {
  board();
  fake.console.endWhenKeysRunOut = true;
  run();
  EXPECT_TRUE(fake.port.calls.empty());
  EXPECT_EQ("clear", fake.console.events.back());
  EXPECT_FALSE(has("CALLROLL.Err"));
  EXPECT_EQ(1u, count(file("CALLERS.ASC"), "ALICE BAKER")) << "pass 2 ran all the same";
}

TEST_F(RunCallerList, ABulletinThatCannotBeWrittenIsLogged) {
  seedBulletins();
  board({}, {{20, "XX"}});
  fake.files.files["CALLERS.ASC"] = "old plain\r\n";
  fake.faults.replaceFailures["CALLERS.ASC"] = 70;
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
  for (int failure : {57, 67, 75}) {
    fake.faults.readFailures["CALLERS.ANS"] = failure;
    fake.files.files.erase("CALLROLL.Err");
    run();
    EXPECT_EQ("Error " + std::to_string(failure).insert(0, " ") + "at line # 400  ->\r\n",
              file("CALLROLL.Err"));
    EXPECT_EQ(colour, file("CALLERS.ANS")) << failure;
    EXPECT_EQ(plain, file("CALLERS.ASC")) << failure;
  }
}

// A bulletin behind a link that the file system does not follow is logged
// with the link and its owner, so the sysop can find who made it.
TEST_F(RunCallerList, ALinkThatIsNotFollowedIsLoggedWithItsPathAndOwner) {
  seedBulletins();
  const std::string colour = file("CALLERS.ANS");
  const std::string plain = file("CALLERS.ASC");
  board({}, {{20, "XX"}});
  fake.faults.readFailures["CALLERS.ANS"] = kPathFileAccessError;
  fake.files.refusedLinks["CALLERS.ANS"] = {"CALLERS.ANS", 1000};
  run();
  EXPECT_EQ("Error  75at line # 400  ->(Not following link CALLERS.ANS of user 1000)\r\n",
            file("CALLROLL.Err"));
  EXPECT_EQ(colour, file("CALLERS.ANS"));
  EXPECT_EQ(plain, file("CALLERS.ASC"));

  fake.faults.readFailures.clear();
  fake.files.files.erase("CALLROLL.Err");
  fake.faults.replaceFailures["CALLERS.ASC"] = kPathFileAccessError;
  fake.files.refusedLinks = {{"CALLERS.ASC", {"pub", 1000}}};
  run();
  EXPECT_EQ("Error  75at line # 500  ->(Not following link pub of user 1000)\r\n",
            file("CALLROLL.Err"));
  EXPECT_EQ(plain, file("CALLERS.ASC"));
}

TEST_F(RunCallerList, AResetThatFailsIsReportedWithStep300) {
  board({}, {{20, "XX"}});
  fake.faults.replaceFailures["CALLERS.ANS"] = 76;
  run();
  EXPECT_EQ("message:\r\nPath not found in step 300\r\n", fake.console.events.back());
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunCallerList, ABulletinDeletedBeforeItIsShownIsLoggedAtStep900) {
  seedBulletins();
  board({}, {{1, "COM1:"}});
  fake.faults.failOperation = 5;  // cfg, drop file, history, colour write, then the showing
  fake.faults.countdownFailure = 53;
  run();
  EXPECT_EQ("Error  53at line # 900  ->\r\n", file("CALLROLL.Err"));
  EXPECT_EQ("close", fake.port.calls.back());
  EXPECT_EQ(0, std::count(fake.port.sent.begin(), fake.port.sent.end(), "\x20"));
}

// A showing waits for keys for as long as the caller likes. Holding the lock through it would keep
// other nodes from the list, so the very next operation after the unlock has to be the reading for
// the showing.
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
  fake.faults.lockAvailable = false;
  run();
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("ALICE BAKER"));
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// Another node's call on the same bulletins: both as they are after it.
std::pair<std::string, std::string> bulletinsAfterCall(const std::string& name,
                                                       const testkit::FakeFileSystem& before) {
  // Works on a copy of the files, so the caller decides when the results become visible. The files
  // given must already hold callroll.cfg, so board() has to come first.
  testkit::FakePlatform other;
  other.files.files = before.files;
  other.files.files["DOOR.SYS"] = dropFile({{10, name}, {20, "XX"}});
  runCallerList(other.platform);
  return {other.files.files["CALLERS.ANS"], other.files.files["CALLERS.ASC"]};
}

TEST_F(RunCallerList, ANewerListWrittenAfterTheReadingIsReadAgainAndKept) {
  seedBulletins();
  board({}, {{20, "XX"}});
  const auto newer = bulletinsAfterCall("CAROL DAY", fake.files);
  const std::string& colour = newer.first;
  const std::string& plain = newer.second;
  fake.files.beforeChecks = {[&] {
    fake.files.putFile("CALLERS.ANS", colour);
    fake.files.putFile("CALLERS.ASC", plain);
  }};
  run();
  // The plain bulletin written ahead from the older reading goes unused.
  EXPECT_EQ((Strings{"read CALLERS.ANS", "prepare CALLERS.ASC", "keep CALLERS.ANS",
                     "drop CALLERS.ASC", "read CALLERS.ANS", "prepare CALLERS.ASC",
                     "replace CALLERS.ANS", "replace CALLERS.ASC"}),
            Strings(fake.files.operations.end() - 9, fake.files.operations.end() - 1));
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
  // The empty first hook lets the colour bulletin be written as usual; the second acts before the
  // plain one. The other call is made inside the hook because it must start from a list that
  // already holds ALICE.
  fake.files.beforeChecks = {nullptr, [&] {
                               newer = bulletinsAfterCall("CAROL DAY", fake.files);
                               fake.files.putFile("CALLERS.ANS", newer.first);
                               fake.files.putFile("CALLERS.ASC", newer.second);
                             }};
  run();
  // Writing the older plain list now would leave the two bulletins with different entries. Keeping
  // the newer one loses nothing, and so it counts as success and is not logged.
  EXPECT_EQ("keep CALLERS.ASC", fake.files.operations.end()[-2]);
  EXPECT_EQ(newer.first, file("CALLERS.ANS"));
  EXPECT_EQ(newer.second, file("CALLERS.ASC"));
  EXPECT_NE(std::string::npos, newer.second.find("ALICE BAKER"))
      << "the newer list holds this caller";
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// A list that cannot be had in time (its lock held past the limit, or
// rewritten by other nodes at every reading) keeps the caller: the entry is
// left for the next writer, with nothing logged and both bulletins as they
// were. Only where not even the entry can be left is 70 logged.
TEST_F(RunCallerList, AListNotHadInTimeLeavesTheCallerPending) {
  const struct {
    const char* what;
    bool readingsRunOut;  // else the read answers 70
    bool pendingRefused;
    const char* log;
  } cases[] = {
      {"a lock not had in time", false, false, "(none)"},
      {"every reading met a newer list", true, false, "(none)"},
      {"a lock not had, the entry refused", false, true, "Error  70at line # 400  ->\r\n"},
      {"readings run out, the entry refused", true, true,
       "Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n"},
  };
  for (const auto& [what, readingsRunOut, pendingRefused, log] : cases) {
    SCOPED_TRACE(what);
    fake.files = testkit::FakeFileSystem();
    fake.faults.readFailures.clear();
    fake.faults.pendingFailures.clear();
    seedBulletins();
    board({}, {{20, "XX"}});
    const std::string colour = file("CALLERS.ANS");
    const std::string plain = file("CALLERS.ASC");
    if (readingsRunOut) {
      for (int other = 0; other < 100; ++other) {
        fake.files.beforeChecks.push_back([&] { fake.files.putFile("CALLERS.ANS", colour); });
      }
    } else {
      fake.faults.readFailures["CALLERS.ANS"] = kPermissionDenied;
    }
    if (pendingRefused) {
      fake.faults.pendingFailures["CALLERS.ANS"] = 61;
    }
    run();
    EXPECT_EQ(
        readingsRunOut ? 100 : 0,
        std::count(fake.files.operations.begin(), fake.files.operations.end(), "keep CALLERS.ANS"));
    EXPECT_EQ(log, has("CALLROLL.Err") ? file("CALLROLL.Err") : "(none)");
    EXPECT_EQ(colour, file("CALLERS.ANS"));
    EXPECT_EQ(plain, file("CALLERS.ASC"));
    const std::string pending = testkit::FakeFileSystem::pendingPath("CALLERS.ANS", 1);
    EXPECT_EQ(!pendingRefused, has(pending));
    if (!pendingRefused) {
      EXPECT_EQ(testkit::aliceBody() + "\r\n", file(pending));
    }
  }
}

// A run told to end while it waits for the list lock does not write over
// the holder's reading: it leaves its caller pending and ends.
TEST_F(RunCallerList, ARunToldToEndWhileItWaitsLeavesItsCallerPending) {
  seedBulletins();
  board({}, {{20, "XX"}});
  const std::string colour = file("CALLERS.ANS");
  fake.faults.lockGivesWay = true;
  run();
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS",
                     "pend " + testkit::FakeFileSystem::pendingPath("CALLERS.ANS", 1)}),
            fake.files.operations);
  EXPECT_EQ(colour, file("CALLERS.ANS"));
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// The next writer takes the pending entries in, in the order of their calls,
// under the caller it lists, and removes them once its list is in place.
TEST_F(RunCallerList, TheNextWriterTakesInThePendingEntries) {
  seedBulletins();
  board({}, {{20, "XX"}});
  const std::string carol =
      testkit::entryBody("CAROL", "AKRON", " Jan. 5", " 9:01p", " 2400", "  2 ");
  const std::string dave =
      testkit::entryBody("DAVE", "BOISE", " Jan. 5", " 9:03p", " 2400", "  3 ");
  const std::string older = testkit::FakeFileSystem::pendingPath("CALLERS.ANS", 7);
  const std::string newer = testkit::FakeFileSystem::pendingPath("CALLERS.ANS", 8);
  const std::string foreign = testkit::FakeFileSystem::pendingPath("CALLERS.ANS", 9);
  fake.files.files[older] = carol + "\r\n";
  fake.files.files[newer] = dave + "\r\n";
  fake.files.files[foreign] = "\x1b[2J" + dave.substr(4) + "\r\n";
  run();
  for (const char* bulletin : {"CALLERS.ANS", "CALLERS.ASC"}) {
    const std::string list = file(bulletin);
    const auto at = [&list](std::string_view name) { return list.find(name); };
    EXPECT_LT(at("ALICE BAKER"), at("DAVE")) << bulletin;
    EXPECT_LT(at("DAVE"), at("CAROL")) << bulletin;
    EXPECT_LT(at("CAROL"), at("BOB CARTER")) << bulletin;
    EXPECT_EQ(std::string::npos, list.find("\x1b[2J" + dave.substr(4))) << bulletin;
  }
  EXPECT_FALSE(has(older));
  EXPECT_FALSE(has(newer));
  EXPECT_TRUE(has(foreign)) << "a file no run wrote is neither taken in nor removed";
  EXPECT_EQ(
      1, std::count(fake.files.operations.begin(), fake.files.operations.end(), "take " + older));
}

TEST_F(RunCallerList, ADamagedListIsKeptAsideBeforeItStartsOver) {
  board({}, {{20, "XX"}});
  fake.files.files["CALLERS.ANS"] = "typed by the sysop\n";
  run();
  // The bytes that could not be read as a list survive unchanged under the second name, while the
  // list itself starts again with this caller as its one entry.
  EXPECT_EQ("typed by the sysop\n", file("CALLERS.ANS.damaged"));
  EXPECT_NE(std::string::npos, file("CALLERS.ANS").find("These are the last 1 Callers"));
  EXPECT_FALSE(has("CALLROLL.Err"));
}

// What a failing file operation stands for in a run.
enum class FileStep {
  Configuration,
  DropFile,
  History,
  PlainPreparing,
  ColourWrite,
  Showing,
  PlainWrite
};

// One kind of call, with its expected operations tied to the steps they belong to. The position in
// operations is the number given to the fake's countdown, so order matters.
struct SweepScenario {
  const char* name;
  LineChanges drop;
  // Has to agree with drop: it decides whether the closing key waits at the port or at the
  // keyboard, and whether an open port is expected.
  bool remote;
  // Decides what was already done when a step fails: in pass 1 the showing comes before the plain
  // write, in pass 2 after it.
  int showingPass;
  // The file operations of the run when none fails, in order.
  std::vector<std::pair<std::string, FileStep>> operations;
};

// Each scenario starts from the list BOB CARTER left and shows the new list:
// the colour one in pass 1, or the plain one in pass 2.
const SweepScenario kSweepScenarios[] = {
    {"remote colour caller",
     {{1, "COM1:"}},
     true,
     1,
     {{"read callroll.cfg", FileStep::Configuration},
      {"read DOOR.SYS", FileStep::DropFile},
      {"read CALLERS.ANS", FileStep::History},
      {"replace CALLERS.ANS", FileStep::ColourWrite},
      {"read CALLERS.ANS", FileStep::Showing},
      {"replace CALLERS.ASC", FileStep::PlainWrite}}},
    {"remote plain caller",
     {{1, "COM1:"}, {20, "NG"}},
     true,
     2,
     {{"read callroll.cfg", FileStep::Configuration},
      {"read DOOR.SYS", FileStep::DropFile},
      {"read CALLERS.ANS", FileStep::History},
      {"prepare CALLERS.ASC", FileStep::PlainPreparing},
      {"replace CALLERS.ANS", FileStep::ColourWrite},
      {"replace CALLERS.ASC", FileStep::PlainWrite},
      {"read CALLERS.ASC", FileStep::Showing}}},
    {"local colour caller",
     {},
     false,
     1,
     {{"read callroll.cfg", FileStep::Configuration},
      {"read DOOR.SYS", FileStep::DropFile},
      {"read CALLERS.ANS", FileStep::History},
      {"replace CALLERS.ANS", FileStep::ColourWrite},
      {"read CALLERS.ANS", FileStep::Showing},
      {"replace CALLERS.ASC", FileStep::PlainWrite}}},
};

using Bulletins = std::map<std::string, std::string>;

// Where a sweep's runs keep their files: the in-memory fake, or the Linux
// file system in a directory of the run's own.
enum class Storage { Fake, Linux };

// Makes directory the process's current one for its lifetime, as a board
// starts its door in the node's directory.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// A run of a scenario on the bulletins given, on either storage, the n-th
// file operation failing with failure (0: none); the error log refuses
// writing unless logWritable.
struct SweepRun {
  SweepRun(Storage storage, const SweepScenario& scenario, const Bulletins& bulletins,
           int operation = 0, int failure = 0, bool logWritable = true)
      : storage(storage),
        faults(storage == Storage::Fake ? static_cast<FileSystem&>(fake.files) : linuxFiles) {
    for (const auto& [path, bytes] : bulletins) put(path, bytes);
    put("callroll.cfg", configFile());
    put("DOOR.SYS", dropFile(scenario.drop));
    if (scenario.remote) {
      fake.port.input = {'x'};  // the key at the end of the list
    } else {
      fake.console.keys = {"x"};
    }
    faults.failOperation = operation;
    faults.countdownFailure = failure;
    if (!logWritable) faults.appendFailures["CALLROLL.Err"] = kPathFileAccessError;
    inItsDirectory([this] { runCallerList(platform); });
  }
  // Runs step where the run's relative paths lead to its files.
  void inItsDirectory(const std::function<void()>& step) {
    if (storage == Storage::Linux) {
      const InDirectory node(directory.path());
      step();
    } else {
      step();
    }
  }
  void put(const std::string& path, const std::string& bytes) {
    if (storage == Storage::Linux) {
      directory.write(path, bytes);
    } else {
      fake.files.files[path] = bytes;
    }
  }
  std::string file(const std::string& path) const {
    if (storage == Storage::Linux) return directory.exists(path) ? directory.read(path) : "(none)";
    const auto found = fake.files.files.find(path);
    return found == fake.files.files.end() ? "(none)" : found->second;
  }
  Bulletins bulletins() const {
    return {{"CALLERS.ANS", file("CALLERS.ANS")}, {"CALLERS.ASC", file("CALLERS.ASC")}};
  }
  // The temporaries that replacements left in the run's directory (on
  // Linux; the fake has none).
  Strings temporariesLeft() const {
    Strings left;
    if (storage != Storage::Linux) return left;
    for (const std::string& name : directory.names()) {
      if (name.ends_with(".tmp")) left.push_back(name);
    }
    return left;
  }
  bool leftPending() {
    std::size_t entries = 0;
    inItsDirectory([&] { entries = faults.pendingEntries("CALLERS.ANS").size(); });
    return entries == 1;
  }
  // Whether each plain bulletin written ahead was put in place, found a
  // newer list, or was dropped before the run ended.
  bool everyPreparationEnded() const {
    const Strings& done = faults.operations;
    for (auto at = done.begin(); at != done.end(); ++at) {
      if (!at->starts_with("prepare ")) continue;
      const std::string path = at->substr(std::string_view("prepare ").size());
      if (std::none_of(at + 1, done.end(), [&](const std::string& later) {
            return later == "replace " + path || later == "keep " + path || later == "drop " + path;
          })) {
        return false;
      }
    }
    return true;
  }
  bool signedOff() const {
    const Strings& sent = fake.port.sent;
    return sent.size() >= 2 && Strings(sent.end() - 2, sent.end()) == Strings{" \n", " "};
  }

  Storage storage;
  testkit::FakePlatform fake;        // the line, the screens and the clock; the files on the fake
  testkit::ScopedTempDir directory;  // the files on Linux
  LinuxFileSystem linuxFiles;
  testkit::FaultInjectingFileSystem faults;
  Platform platform{faults, fake.console, fake.clock, fake.speaker, fake.port, fake.waiter};
};

// What a run leaves when a file operation fails.
struct Outcome {
  std::string colour;
  std::string plain;
  std::string log = "(none)";
  std::string lastEvent;  // on the local screen
  bool portOpened = false;
  bool signedOff = false;
  bool leftPending = false;  // the caller's entry left for the next writer
};

// The bulletins a run may leave: those it found, those of the same run
// without a failure, and those of a list started over; and the last event
// on the local screen of the run without a failure.
struct SweepBulletins {
  Bulletins before;
  Bulletins whole;
  Bulletins alone;
  std::string wholeLastEvent;
};

Outcome expectedOutcome(const SweepScenario& scenario, FileStep step, int failure, bool logWritable,
                        const SweepBulletins& bulletins) {
  Outcome outcome;
  outcome.colour = bulletins.before.at("CALLERS.ANS");
  outcome.plain = bulletins.before.at("CALLERS.ASC");
  int loggedStep = 0;
  // A lock not had in time while the list is read or written: the caller is
  // left for the next writer, and the run ends as an excluded caller's does,
  // the line not opened.
  const bool lockNotHad =
      failure == kPermissionDenied && (step == FileStep::History || step == FileStep::ColourWrite);
  if (lockNotHad) {
    outcome.leftPending = true;
    outcome.lastEvent = "clear";
    return outcome;
  }
  switch (step) {
    // A file that is there but cannot be read has its cause after the screen.
    case FileStep::Configuration:
      outcome.lastEvent =
          failure == kFileNotFound
              ? "message:" + configErrorScreen()
              : "message:" + failureReportText(RunFailure(failure, RunStep::Configuration));
      return outcome;
    case FileStep::DropFile:
      outcome.lastEvent =
          failure == kFileNotFound
              ? "message:" + dropFileScreen("DOOR.SYS")
              : "message:" + failureReportText(RunFailure(failure, RunStep::Caller));
      return outcome;
    case FileStep::History:
      if (failure == kFileNotFound) {  // no list: it starts over and the run goes on
        outcome.colour = bulletins.alone.at("CALLERS.ANS");
        outcome.plain = bulletins.alone.at("CALLERS.ASC");
        outcome.lastEvent = "clear";
        outcome.portOpened = outcome.signedOff = scenario.remote;
        return outcome;
      }
      loggedStep = 400;
      break;
    case FileStep::PlainPreparing:  // the plain pass writes it as ever
      outcome.colour = bulletins.whole.at("CALLERS.ANS");
      outcome.plain = bulletins.whole.at("CALLERS.ASC");
      outcome.lastEvent = bulletins.wholeLastEvent;
      outcome.portOpened = outcome.signedOff = scenario.remote;
      return outcome;
    case FileStep::ColourWrite:
      loggedStep = 500;
      break;
    case FileStep::Showing:
      outcome.colour = bulletins.whole.at("CALLERS.ANS");
      if (scenario.showingPass == 2) outcome.plain = bulletins.whole.at("CALLERS.ASC");
      outcome.portOpened = scenario.remote;
      loggedStep = 900;
      break;
    case FileStep::PlainWrite:
      outcome.colour = bulletins.whole.at("CALLERS.ANS");
      outcome.portOpened = scenario.remote && scenario.showingPass == 1;
      loggedStep = 500;
      break;
  }
  const std::string line = "Error  " + std::to_string(failure) + "at line # " +
                           std::to_string(loggedStep) + "  ->" +
                           (loggedStep == 500 ? "(Possibly in use on other Node ?)" : "") + "\r\n";
  if (logWritable) {
    outcome.log = line;
    outcome.lastEvent = "message:" + line;
  } else {
    outcome.lastEvent = "message:\r\nPath/File access error in step 900\r\n";
  }
  return outcome;
}

void expectOutcome(const Outcome& expected, SweepRun& run) {
  EXPECT_EQ(expected.colour, run.file("CALLERS.ANS"));
  EXPECT_EQ(expected.plain, run.file("CALLERS.ASC"));
  EXPECT_EQ(expected.log, run.file("CALLROLL.Err"));
  EXPECT_EQ(expected.lastEvent, run.fake.console.events.back());
  EXPECT_EQ(expected.portOpened ? 1u : 0u, run.fake.port.opened.size());
  if (expected.portOpened) {
    EXPECT_EQ("close", run.fake.port.calls.back());
  }
  EXPECT_EQ(expected.signedOff, run.signedOff());
  EXPECT_EQ(expected.leftPending, run.leftPending());
}

// Every file operation of a run fails in turn, until a run in which the
// countdown no longer reaches one: each failure ends the run exactly as its
// step says, with each bulletin either as it was or whole and new, and the
// port closed whenever it was opened. The same on the fake and on Linux.
struct FileOperationSweep : RunCallerList, ::testing::WithParamInterface<Storage> {};

TEST_P(FileOperationSweep, EachFileOperationThatFailsEndsTheRunAsItsStepSays) {
  const Storage storage = GetParam();
  seedBulletins();
  SweepBulletins bulletins;
  bulletins.before = {{"CALLERS.ANS", file("CALLERS.ANS")}, {"CALLERS.ASC", file("CALLERS.ASC")}};
  for (const SweepScenario& scenario : kSweepScenarios) {
    SCOPED_TRACE(scenario.name);
    const SweepRun whole(storage, scenario, bulletins.before);
    Strings operations;
    for (const auto& [operation, step] : scenario.operations) operations.push_back(operation);
    ASSERT_EQ(operations, whole.faults.operations);
    ASSERT_LT(whole.file("CALLERS.ANS").find("ALICE BAKER"),
              whole.file("CALLERS.ANS").find("BOB CARTER"));
    ASSERT_LT(whole.file("CALLERS.ASC").find("ALICE BAKER"),
              whole.file("CALLERS.ASC").find("BOB CARTER"));
    ASSERT_EQ(scenario.remote, whole.signedOff());
    bulletins.whole = whole.bulletins();
    bulletins.wholeLastEvent = whole.fake.console.events.back();
    bulletins.alone = SweepRun(storage, scenario, {}).bulletins();

    for (const int failure : {kFileNotFound, kPermissionDenied}) {
      for (const bool logWritable : {true, false}) {
        for (int operation = 1;; ++operation) {
          SCOPED_TRACE("failure " + std::to_string(failure) + " at operation " +
                       std::to_string(operation) + (logWritable ? "" : ", log refused"));
          SweepRun run(storage, scenario, bulletins.before, operation, failure, logWritable);
          if (!run.faults.countdownFired) {
            EXPECT_EQ(operations.size() + 1, static_cast<std::size_t>(operation));
            break;
          }
          ASSERT_LE(static_cast<std::size_t>(operation), operations.size());
          const FileStep step = scenario.operations[static_cast<std::size_t>(operation) - 1].second;
          expectOutcome(expectedOutcome(scenario, step, failure, logWritable, bulletins), run);
          EXPECT_TRUE(run.everyPreparationEnded());
          EXPECT_EQ(Strings{}, run.temporariesLeft());
        }
      }
    }
  }
}

void PrintTo(Storage storage, std::ostream* out) {
  *out << (storage == Storage::Fake ? "the fake" : "Linux");
}

INSTANTIATE_TEST_SUITE_P(OnEachFileSystem, FileOperationSweep,
                         ::testing::Values(Storage::Fake, Storage::Linux), [](const auto& info) {
                           return std::string(info.param == Storage::Fake ? "Fake" : "Linux");
                         });

// A console that throws, once, what the test hands it: at the first write to
// the console stream (the local copy of a showing) or at the first message.
class ThrowingConsole : public testkit::FakeConsole {
 public:
  void streamWrite(std::string_view bytes) override {
    // The fault is taken out before it is called, because a throw would skip any clearing
    // afterwards. Later writes, such as the log line on the screen, then go through.
    if (auto fault = std::exchange(onStream, nullptr)) fault();
    FakeConsole::streamWrite(bytes);
  }
  void writeMessage(std::string_view text) override {
    // Throws before the message is recorded, so an interrupted message leaves no event.
    if (auto fault = std::exchange(onMessage, nullptr)) fault();
    FakeConsole::writeMessage(text);
  }
  std::function<void()> onStream;
  std::function<void()> onMessage;
};

struct RunWithThrowingConsole : RunCallerList {
  ThrowingConsole console;
  Platform platform{fake.faults, console, fake.clock, fake.speaker, fake.port, fake.waiter};
};

// An exception from deep inside a showing must end like a failed file operation: bad_alloc is
// logged as 7, length_error as 14 and out_of_range as 5, each at step 900.
TEST_F(RunWithThrowingConsole, WhatIsThrownDuringAShowingIsLoggedAsItsFailureAndThePortClosed) {
  struct Row {
    const char* name;
    std::function<void()> fault;
    std::string line;
  } const rows[] = {
      {"memory runs out", [] { throw std::bad_alloc(); }, "Error  7at line # 900  ->\r\n"},
      {"a text outgrows its room", [] { throw std::length_error("text"); },
       "Error  14at line # 900  ->\r\n"},
      {"a position outside a text", [] { throw std::out_of_range("text"); },
       "Error  5at line # 900  ->\r\n"},
  };
  seedBulletins();
  const std::string plainBefore = file("CALLERS.ASC");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fake.files.files.erase("CALLROLL.Err");
    // Clears the calls and bytes of the row before, so the "close" found below is this row's. The
    // platform keeps its reference, as the object is assigned in place.
    fake.port = {};
    board({}, {{1, "COM1:"}});
    console.onStream = row.fault;

    runCallerList(platform);

    EXPECT_EQ(row.line, file("CALLROLL.Err"));
    EXPECT_EQ("message:" + row.line, console.events.back());
    EXPECT_EQ("close", fake.port.calls.back());
    EXPECT_EQ(0, std::count(fake.port.sent.begin(), fake.port.sent.end(), " ")) << "no sign-off";
    EXPECT_EQ(plainBefore, file("CALLERS.ASC"));
  }
}

TEST_F(RunWithThrowingConsole, MemoryRunningOutWhileTheLogLineIsShownStillClosesThePort) {
  seedBulletins();
  board({}, {{1, "COM1:"}});
  fake.port.input = {'x'};
  fake.faults.replaceFailures["CALLERS.ASC"] = kPermissionDenied;
  console.onMessage = [] { throw std::bad_alloc(); };

  runCallerList(platform);

  EXPECT_EQ("Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n",
            file("CALLROLL.Err"));
  EXPECT_EQ("clear", console.events.back()) << "no message shown";
  EXPECT_EQ(1u, fake.port.opened.size());
  EXPECT_EQ("close", fake.port.calls.back());
}

}  // namespace
}  // namespace callroll
