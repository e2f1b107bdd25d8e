#include "failure/error_log.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using Events = std::vector<std::string>;

TEST(LogLine, NumberStepAndHint) {
  struct Case {
    int number;
    RunStep step;
    std::string line;
  } const cases[] = {
      {70, RunStep::BulletinPass, "Error  70at line # 500  ->(Possibly in use on other Node ?)"},
      {75, RunStep::BulletinPass, "Error  75at line # 500  ->(Possibly in use on other Node ?)"},
      {53, RunStep::Ending, "Error  53at line # 900  ->"},
      {6, RunStep::PortOpening, "Error  6at line # 600  ->"},
      {57, RunStep::CarrierMode, "Error  57at line # 700  ->(Could not open Modem)"},
      {7, RunStep::Composing, "Error  7at line # 400  ->"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, logLine(RunFailure(c.number, c.step)));
}

// A failure that knows its cause tells it in place of the step's hint.
TEST(LogLine, ACauseTakesTheHintsPlace) {
  RunFailure failure(75, "Not following link pub of user 33");
  failure.stampStep(RunStep::BulletinPass);
  EXPECT_EQ("Error  75at line # 500  ->(Not following link pub of user 33)", logLine(failure));
}

TEST(LogFailure, CreatesTheLogAndShowsTheLine) {
  testkit::FakePlatform fake;
  logFailure(RunFailure(61, RunStep::BulletinPass), fake.platform);
  const std::string line = "Error  61at line # 500  ->(Possibly in use on other Node ?)\r\n";
  EXPECT_EQ(line, fake.files.files["CALLROLL.Err"]);
  EXPECT_EQ((Events{"message:" + line}), fake.console.events);
}

TEST(LogFailure, AppendsAfterTheLinesThere) {
  testkit::FakePlatform fake;
  fake.files.files["CALLROLL.Err"] =
      "Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n";
  const std::string before = fake.files.files["CALLROLL.Err"];
  logFailure(RunFailure(53, RunStep::Ending), fake.platform);
  EXPECT_EQ(before + "Error  53at line # 900  ->\r\n", fake.files.files["CALLROLL.Err"]);
}

TEST(LogFailure, ALogThatCannotBeWrittenFailsAtStep900AndShowsNothing) {
  testkit::FakePlatform fake;
  fake.files.appendFailures["CALLROLL.Err"] = 75;
  try {
    logFailure(RunFailure(70, RunStep::BulletinPass), fake.platform);
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(75, failure.number());
    EXPECT_EQ(RunStep::Ending, failure.step());
  }
  EXPECT_TRUE(fake.console.events.empty());
}

TEST(LogNote, AddsTheLineWithItsHintAndLeavesTheRunToGoOn) {
  testkit::FakePlatform fake;
  const std::string earlier = "Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n";
  fake.files.files["CALLROLL.Err"] = earlier + "\x1a";
  logNote(RunFailure(53, RunStep::PortOpening), kDoor32Hint, fake.platform);
  const std::string line = "Error  53at line # 600  ->(Could not use DOOR32.SYS)\r\n";
  EXPECT_EQ(earlier + line, fake.files.files["CALLROLL.Err"]);
  EXPECT_EQ((Events{"message:" + line}), fake.console.events);

  testkit::FakePlatform unwritable;
  unwritable.files.appendFailures["CALLROLL.Err"] = 75;
  logNote(RunFailure(53, RunStep::PortOpening), kDoor32Hint, unwritable.platform);
  EXPECT_TRUE(unwritable.console.events.empty());
}

}  // namespace
}  // namespace callroll
