// What a sysop may get wrong, as the run meets it: a bulletin path that
// names a file the run needs for something else (the configuration screen,
// nothing read past the caller or written; an excluded caller's run, which
// writes nothing, ends as ever), a COM<n> that cannot be opened (logged, the
// caller still listed).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure_screens.h"
#include "fakes/fake_platform.h"
#include "run/run_caller_list.h"
#include "support/board_files.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::dropFile;
using Strings = std::vector<std::string>;

TEST(RunSysopMistakes, ABulletinNamingAFileTheRunNeedsShowsTheConfigurationScreen) {
  struct Row {
    const char* what;
    testkit::LineChanges config;
    std::vector<std::pair<std::string, std::string>> linked;
  } const rows[] = {
      {"plain bulletin on the configuration", {{3, "callroll.cfg"}}, {}},
      {"colour bulletin on the configuration, spelt ./", {{4, "./callroll.cfg"}}, {}},
      {"both bulletins one file", {{3, "CALLERS.ANS"}}, {}},
      {"plain bulletin on the drop file", {{3, "DOOR.SYS"}}, {}},
      {"plain bulletin on the error log", {{3, "CALLROLL.Err"}}, {}},
      {"plain bulletin on the list's lock file", {{3, "CALLERS.ANS.lock"}}, {}},
      {"plain bulletin on the damaged list's copy", {{3, "CALLERS.ANS.damaged"}}, {}},
      {"plain bulletin linked to the colour one", {{3, "web.asc"}}, {{"web.asc", "CALLERS.ANS"}}},
  };
  for (const Row& row : rows) {
    testkit::FakePlatform fake;
    fake.files.files["callroll.cfg"] = configFile(row.config);
    fake.files.files["DOOR.SYS"] = dropFile();
    for (const auto& pair : row.linked) fake.files.sameFiles.insert(pair);
    const auto before = fake.files.files;
    runCallerList(fake.platform);
    EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events)
        << row.what;
    EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS"}), fake.files.operations) << row.what;
    EXPECT_EQ(before, fake.files.files) << row.what;
  }
}

TEST(RunSysopMistakes, ACollisionOutranksTheDropFileItMayHaveSpoilt) {
  // The drop file named as the colour bulletin, before either exists: the
  // sysop is told of the collision, not of a missing drop file.
  testkit::FakePlatform fake;
  fake.files.files["callroll.cfg"] = configFile({{2, "CALLERS.ANS"}});
  const auto before = fake.files.files;
  runCallerList(fake.platform);
  EXPECT_EQ((Strings{"clear", "message:" + configErrorScreen()}), fake.console.events);
  EXPECT_EQ(before, fake.files.files);
}

TEST(RunSysopMistakes, AnExcludedCallersRunEndsAsEverOnACollidingConfiguration) {
  testkit::FakePlatform fake;
  fake.files.files["callroll.cfg"] = configFile({{3, "callroll.cfg"}, {5, "20"}});
  fake.files.files["DOOR.SYS"] = dropFile({{15, "20"}});
  const auto before = fake.files.files;
  runCallerList(fake.platform);
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS"}), fake.files.operations);
  EXPECT_EQ(before, fake.files.files);
  for (const std::string& event : fake.console.events) EXPECT_FALSE(event.starts_with("message:"));
}

TEST(RunSysopMistakes, DOOR32SYSNamedOnTheCommandLineIsNeededToo) {
  testkit::FakePlatform fake;
  fake.files.files["callroll.cfg"] = configFile({{3, "DOOR32.SYS"}});
  RunOptions options;
  options.door32Path = "DOOR32.SYS";
  fake.files.files["DOOR.SYS"] = dropFile();
  runCallerList(fake.platform, options);
  EXPECT_EQ((Strings{"read callroll.cfg", "read DOOR.SYS"}), fake.files.operations);
  options.door32Path = "other/DOOR32.SYS";
  fake.files.operations.clear();
  runCallerList(fake.platform, options);
  EXPECT_NE((Strings{"read callroll.cfg", "read DOOR.SYS"}), fake.files.operations);
}

TEST(RunSysopMistakes, AComDeviceThatCannotBeOpenedIsLoggedAndTheCallerListed) {
  testkit::FakePlatform fake;
  fake.files.files["callroll.cfg"] = configFile();
  fake.files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}});
  fake.port.failure = {57, "COM1 -> /dev/ttyUSB0", "it does not exist (unplugged?)"};
  fake.port.carrierLostFromCheck = 1;
  runCallerList(fake.platform);
  EXPECT_EQ(
      "Error  57at line # 600  ->(Could not open COM1 -> /dev/ttyUSB0: it does not exist "
      "(unplugged?))\r\n",
      fake.files.files["CALLROLL.Err"]);
  EXPECT_NE(std::string::npos, fake.files.files["CALLERS.ASC"].find("ALICE BAKER"));
  EXPECT_NE(std::string::npos, fake.files.files["CALLERS.ANS"].find("ALICE BAKER"));
  // A port that opened leaves nothing in the log.
  fake.port.failure = {};
  fake.files.files.erase("CALLROLL.Err");
  runCallerList(fake.platform);
  EXPECT_FALSE(fake.files.files.contains("CALLROLL.Err"));
}

}  // namespace
}  // namespace callroll
