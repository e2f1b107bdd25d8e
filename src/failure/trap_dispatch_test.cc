#include "failure/trap_dispatch.h"

#include <gtest/gtest.h>

#include "failure/error_log.h"
#include "failure/failure_report.h"
#include "failure/failure_screens.h"
#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using Events = std::vector<std::string>;

struct TrapDispatch : ::testing::Test {
  testkit::FakePlatform fake;
  StepState state;
};

TEST_F(TrapDispatch, EachEndingTrapRunsItsAction) {
  struct Case {
    FailureTrap trap;
    Events events;
  } const cases[] = {
      // A file there but locked: the screen, then the cause.
      {FailureTrap::ConfigTrap,
       {"clear", "message:" + configErrorScreen(),
        "message:\r\nPermission denied in step 500\r\n"}},
      {FailureTrap::DropFileTrap,
       {"clear", "message:" + dropFileScreen("DOOR.SYS"),
        "message:\r\nPermission denied in step 500\r\n"}},
      {FailureTrap::LogTrap,
       {"message:Error  70at line # 500  ->(Possibly in use on other Node ?)\r\n"}},
      {FailureTrap::None, {"message:\r\nPermission denied in step 500\r\n"}},
      {FailureTrap::CloseTrap, {}},
  };
  for (const auto& c : cases) {
    testkit::FakePlatform fresh;
    state.trapInForce = c.trap;
    state.currentStep = RunStep::BulletinPass;
    handleFailure(RunFailure(70), state, "DOOR.SYS", fresh.platform);
    EXPECT_EQ(c.events, fresh.console.events) << static_cast<int>(c.trap);
    EXPECT_EQ(FailureTrap::None, state.trapInForce);
  }
}

TEST_F(TrapDispatch, AFailureInsideTheLogActionIsReportedWithStep900) {
  fake.files.appendFailures["CALLROLL.Err"] = 75;
  state.trapInForce = FailureTrap::LogTrap;
  state.currentStep = RunStep::BulletinPass;
  handleFailure(RunFailure(70), state, "DOOR.SYS", fake.platform);
  EXPECT_EQ((Events{"message:\r\nPath/File access error in step 900\r\n"}), fake.console.events);
}

TEST_F(TrapDispatch, TheFailureReportsTheInnermostStep) {
  state.trapInForce = FailureTrap::LogTrap;
  try {
    StepScope display(state, RunStep::Ending);
    { StepScope portSetUp(state, RunStep::PortOpening); }
    EXPECT_EQ(RunStep::Ending, state.currentStep);
    StepScope portSetUp(state, RunStep::PortOpening);
    throw RunFailure(kOverflow);
  } catch (const RunFailure& failure) {
    handleFailure(failure, state, "DOOR.SYS", fake.platform);
  }
  EXPECT_EQ("Error  6at line # 600  ->\r\n", fake.files.files["CALLROLL.Err"]);
}

TEST(FailureReport, WaitsForAKeyOnlyAtAnInteractiveConsole) {
  testkit::FakePlatform fake;
  failureReport(RunFailure(76, RunStep::HistoryReset), fake.platform);
  EXPECT_EQ((Events{"message:\r\nPath not found in step 300\r\n"}), fake.console.events);

  testkit::FakePlatform console;
  console.console.isInteractive = true;
  console.console.keys = {"", "", "x"};
  failureReport(RunFailure(76, RunStep::HistoryReset), console.platform);
  EXPECT_EQ((Events{"message:\r\nPath not found in step 300\r\n",
                    "message:\r\nHit any key to return to system\r\n", "discard", "message:\r\n"}),
            console.console.events);
  EXPECT_EQ(2, console.waiter.waits);
}

TEST(FailureReport, GivesUpWaitingAfterTenMinutes) {
  testkit::FakePlatform fake;
  fake.console.isInteractive = true;
  failureReport(RunFailure(57, RunStep::Ending), fake.platform);
  EXPECT_EQ(6000, fake.waiter.waits);
}

}  // namespace
}  // namespace callroll
