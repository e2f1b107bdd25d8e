// A run told more by the door's command line: the drop file named for the
// call, and the DOOR32.SYS of a board that may write no DOOR.SYS. The
// expected bulletins are built from the format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/error_log.h"
#include "failure/failure_screens.h"
#include "fakes/fake_platform.h"
#include "run/run_caller_list.h"
#include "support/board_files.h"
#include "support/bulletin_bytes.h"
#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using namespace testkit;
using Strings = std::vector<std::string>;

// A telnet caller's DOOR32.SYS: comm type 2 on handle 7 at 115200, the real
// name and the alias, level 30, ANSI, node 3.
std::string door32File(const std::string& realName = "Carol Day", const std::string& level = "30",
                       const std::string& emulation = "1") {
  const std::vector<std::string> lines = {"2",     "7",   "115200", "Example BBS", "12", realName,
                                          "carol", level, "60",     emulation,     "3"};
  std::string file;
  for (const std::string& line : lines) file.append(line).append("\n");
  return file;
}

// The list of one caller as the first run on the sample board writes it.
std::string listOf(BulletinVariant variant, const std::string& body) {
  return sampleBoardBulletin(variant, {{entryPrefix(1, 35), body}});
}

// Carol of door32File() at the fake clock's time: no place, the speed in
// kilobits, node 3.
std::string carolBody() { return entryBody("Carol Day", "", " Jan. 5", " 9:05p", "115.2", "  3 "); }

struct RunDoorOptions : ::testing::Test {
  FakePlatform fake;
  RunOptions options;

  void run() { runCallerList(fake.platform, options); }
  std::string& file(const std::string& path) { return fake.files.files[path]; }
  bool has(const std::string& path) const { return fake.files.files.count(path) != 0; }
};

TEST_F(RunDoorOptions, TheDropFileNamedForTheCallIsReadInPlaceOfLineTwo) {
  file("callroll.cfg") = configFile();
  file("DOOR.SYS") = dropFile({{10, "NOT THIS CALLER"}});
  file("/bbs/temp/node1/door.sys") = dropFile({{20, "XX"}});
  options.dropPath = "/bbs/temp/node1/door.sys";
  run();
  EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Colour, aliceBody()), file("CALLERS.ANS")));
  EXPECT_EQ((Strings{"read callroll.cfg", "read /bbs/temp/node1/door.sys"}),
            Strings(fake.files.operations.begin(), fake.files.operations.begin() + 2));

  // Missing, it is the path the drop-file screen names.
  FakePlatform missing;
  missing.files.files["callroll.cfg"] = configFile();
  runCallerList(missing.platform, options);
  EXPECT_EQ((Strings{"clear", "message:" + dropFileScreen("/bbs/temp/node1/door.sys")}),
            missing.console.events);
}

TEST_F(RunDoorOptions, WithoutADropFileTheCallerComesFromDoor32) {
  file("callroll.cfg") = configFile({{13, "N"}});
  file("/bbs/node1/door32.sys") = door32File();
  options.door32Path = "/bbs/node1/door32.sys";
  run();
  EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Colour, carolBody()), file("CALLERS.ANS")));
  EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Plain, carolBody()), file("CALLERS.ASC")));
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS", "read /bbs/node1/door32.sys"}),
            Strings(fake.files.operations.begin(), fake.files.operations.begin() + 3));
  EXPECT_EQ((Strings{"select 1"}), fake.port.calls) << "a remote caller";
  EXPECT_FALSE(has("CALLROLL.Err"));
}

TEST_F(RunDoorOptions, TheDropFileRulesHoldForADoor32Caller) {
  const struct {
    const char* name;
    LineChanges config;
    bool listed;
    bool shown;
  } cases[] = {
      {"a listed caller", {}, true, true},
      {"an excluded level", {{5, "10 30"}}, false, false},
      {"a hidden level", {{16, "30"}}, true, false},
  };
  for (const auto& [name, config, listed, shown] : cases) {
    FakePlatform board;
    board.files.files["callroll.cfg"] = configFile(config);
    board.files.files["DOOR32.SYS"] = door32File();
    RunOptions door32;
    door32.door32Path = "DOOR32.SYS";
    runCallerList(board.platform, door32);
    EXPECT_EQ(listed, board.files.files.count("CALLERS.ANS") == 1) << name;
    EXPECT_EQ(shown, !board.port.sent.empty()) << name;
  }
}

TEST_F(RunDoorOptions, PlainTextIsShownThePlainListWithBlankCounts) {
  // Downloads in the fifth column and uploads in the sixth: DOOR32.SYS has
  // neither, so both read as a blank line does.
  file("callroll.cfg") = configFile({{7, "3"}, {8, "3"}});
  file("DOOR32.SYS") = door32File("", "30", "0");
  options.door32Path = "DOOR32.SYS";
  run();
  const std::string body = entryBody("carol", "", " Jan. 5", " 9:05p", "     ", "    ");
  EXPECT_NE(std::string::npos, file("CALLERS.ASC").find(body));
  std::string sent;
  for (const std::string& text : fake.port.sent) sent += text;
  EXPECT_NE(std::string::npos, sent.find(body)) << "the plain list shown";
  EXPECT_EQ(std::string::npos, sent.find("\x1b[")) << "no colour sent";
}

TEST_F(RunDoorOptions, ADropFileThatIsThereStillDecides) {
  file("callroll.cfg") = configFile();
  file("DOOR.SYS") = dropFile();
  file("DOOR32.SYS") = door32File();
  options.door32Path = "DOOR32.SYS";
  run();
  EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Colour, aliceBody()), file("CALLERS.ANS")));
}

TEST_F(RunDoorOptions, WithNeitherFileTheDropFileScreenNamesTheDropFile) {
  file("callroll.cfg") = configFile({{2, "door.sys"}});
  options.door32Path = "door32.sys";
  run();
  EXPECT_EQ((Strings{"clear", "message:" + dropFileScreen("door.sys")}), fake.console.events);
  EXPECT_FALSE(has("CALLERS.ANS"));
}

TEST_F(RunDoorOptions, ALineDoor32CannotNameIsLoggedAndTheRunGoesOn) {
  file("callroll.cfg") = configFile();
  file("DOOR.SYS") = dropFile({{1, "COM1:"}});
  options.door32Path = "DOOR32.SYS";
  options.lineFailure = kFileNotFound;
  options.lineFailureHint = kDoor32Hint;
  run();
  const std::string line = "Error  53at line # 600  ->(Could not use DOOR32.SYS)\r\n";
  EXPECT_EQ(line, file("CALLROLL.Err"));
  EXPECT_EQ("message:" + line, fake.console.events.at(0));
  EXPECT_EQ("append CALLROLL.Err", fake.files.operations.at(0));
  EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Colour, aliceBody()), file("CALLERS.ANS")));
}

// --handle: the handle where the board wrote one (DOOR.SYS line 36,
// DOOR32.SYS line 7, UTF-8 taken into code page 437), else the real name.
TEST_F(RunDoorOptions, WithHandleTheCallerIsListedByHandleWhereThereIsOne) {
  const auto aliceAs = [](const std::string& name) {
    return entryBody(name, "SPRINGFIELD, IL", " Jan. 5", " 9:05p", " 2400", "  1 ");
  };
  const struct {
    const char* name;
    std::string dropFile;
    bool useHandle;
    std::string body;
  } cases[] = {
      {"a handle", dropFile({{36, "ZEPHYR"}}), true, aliceAs("ZEPHYR")},
      {"a UTF-8 handle", dropFile({{36, "Z\xc3\xa9phyr"}}), true, aliceAs("Z\x82phyr")},
      {"a blank handle", dropFile({{36, "   "}}), true, aliceBody()},
      {"no line 36", dropFile(), true, aliceBody()},
      {"without --handle", dropFile({{36, "ZEPHYR"}}), false, aliceBody()},
  };
  for (const auto& [name, drop, useHandle, body] : cases) {
    FakePlatform board;
    board.files.files["callroll.cfg"] = configFile();
    board.files.files["DOOR.SYS"] = drop;
    RunOptions byHandle;
    byHandle.useHandle = useHandle;
    runCallerList(board.platform, byHandle);
    EXPECT_TRUE(bytesEqual(listOf(BulletinVariant::Colour, body), board.files.files["CALLERS.ANS"]))
        << name;
  }

  file("callroll.cfg") = configFile();
  file("DOOR32.SYS") = door32File();
  options.door32Path = "DOOR32.SYS";
  options.useHandle = true;
  run();
  EXPECT_TRUE(bytesEqual(
      listOf(BulletinVariant::Colour, entryBody("carol", "", " Jan. 5", " 9:05p", "115.2", "  3 ")),
      file("CALLERS.ANS")));
}

// A board that writes comm type 0 for every caller (the caller's socket on
// line 2 all the same): with the line named on the command line the caller
// is remote and shown the list there; without, the caller is local.
TEST_F(RunDoorOptions, ALineNamedOnTheCommandLineMakesACommType0CallerRemote) {
  std::string local = door32File();
  local[0] = '0';
  for (const bool lineNamed : {true, false}) {
    FakePlatform board;
    board.files.files["callroll.cfg"] = configFile();
    board.files.files["DOOR32.SYS"] = local;
    RunOptions named;
    named.door32Path = "DOOR32.SYS";
    named.lineNamed = lineNamed;
    runCallerList(board.platform, named);
    EXPECT_EQ(lineNamed ? Strings{"select 1"} : Strings{},
              Strings(board.port.calls.begin(), board.port.calls.begin() + (lineNamed ? 1 : 0)))
        << lineNamed;
    EXPECT_EQ(lineNamed, !board.port.sent.empty()) << lineNamed;
    EXPECT_TRUE(board.files.files.count("CALLERS.ASC") == 1) << lineNamed;
  }
}

}  // namespace
}  // namespace callroll
