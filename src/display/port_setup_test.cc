/*
 * Checks how the caller's drop-file texts become port settings, and how the set-up then uses the
 * port. Tables drive portNumberOf and portSettings directly; the fixture tests drive setUpPort and
 * checkCarrier through a fake port and compare its calls, the flags and the step left behind. The
 * step is restored when an operation returns, but stays at the failing operation when an exception
 * leaves it, and the expected steps depend on that difference.
 */
#include "display/port_setup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace callroll {

// Names the fields on a mismatch.
static void PrintTo(const PortSettings& s, std::ostream* out) {
  *out << "{port " << s.portNumber << ", interrupt " << s.interruptWord << ", data bits "
       << s.dataBits << ", parity " << s.parityCode << ", speed " << s.speed << ", handshake "
       << s.handshakeCode << ", driver " << s.driverSelection << "}";
}

namespace {

using testkit::FakePlatform;
using testkit::FakeSerialPort;

// Only the fourth character counts, and the letters before it are not examined: "COM12:" gives 1
// and "LPT9" gives 9. A text too short to have one, or a fourth character that is no digit, as in
// "COM 3", gives 0, the number that means a local caller.
TEST(PortNumberOf, TakesTheFourthCharacterAsADigit) {
  struct Row {
    const char* portText;
    int number;
  };
  const Row rows[] = {
      {"COM2:", 2}, {"COM1", 1},   {"COM12:", 1}, {"com4:", 4}, {"COM0:", 0},
      {"", 0},      {"COM", 0},    {"C", 0},      {"COMX:", 0}, {"COM 3", 0},
      {"COM-1", 0}, {"COM&H1", 0}, {"LPT9", 9},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(portNumberOf(row.portText), row.number) << "port text \"" << row.portText << '"';
  }
}

struct SettingsRow {
  const char* name;
  const char* portText;
  const char* speedText;
  const char* lockedSpeedText;
  const char* graphicsText;
  bool useLockedSpeed;
  bool useFossil;
  PortSettings expected;  // port, interrupt, data bits, parity, speed, handshake, driver
};

TEST(PortSettingsTable, FollowsTheDropFileAndConfiguration) {
  // The first row carries a locked speed of 19200 to show that it is ignored while useLockedSpeed
  // is off. " 14 400 bps" reads as 14400, since blanks are skipped and the text after the number
  // is dropped; 2400.5 gives 2400, not 2401.
  const SettingsRow rows[] = {
      {"plain 2400", "COM2:", "2400", "19200", "GR", false, false, {2, 0, 8, 0, 2400, 0, 0}},
      {"7E framing", "COM1:", "9600", "", "7E", false, false, {1, 0, 7, 2, 9600, 0, 0}},
      {"lower-case 7e", "COM1:", "9600", "", "7e", false, false, {1, 0, 8, 0, 9600, 0, 0}},
      {"locked speed", "COM3:", "2400", "19200", "NG", true, false, {3, 0, 8, 0, 19200, 0, 0}},
      {"FOSSIL driver", "COM4:", "38400", "", "GR", false, true, {4, 0, 8, 0, 38400, 0, 1}},
      {"speed without a number", "COM1:", "fast", "", "GR", false, false, {1, 0, 8, 0, 0, 0, 0}},
      {"empty speed", "COM1:", "", "", "GR", false, false, {1, 0, 8, 0, 0, 0, 0}},
      {"lenient speed", "COM1:", " 14 400 bps", "", "GR", false, false, {1, 0, 8, 0, 14400, 0, 0}},
      {"fractional speed", "COM1:", "2400.5", "", "GR", false, false, {1, 0, 8, 0, 2400, 0, 0}},
      {"port 12 names 1", "COM12:", "2400", "", "GR", false, false, {1, 0, 8, 0, 2400, 0, 0}},
  };
  for (const SettingsRow& row : rows) {
    RunConfig config;
    config.useLockedSpeed = row.useLockedSpeed;
    config.useFossil = row.useFossil;
    CallerInfo caller;
    caller.portText = row.portText;
    caller.speedText = row.speedText;
    caller.lockedSpeedText = row.lockedSpeedText;
    caller.graphicsText = row.graphicsText;
    const PortSettings settings = portSettings(config, caller);
    EXPECT_EQ(settings, row.expected) << row.name;
  }
}

TEST(PortSettingsTable, ASpeedBeyond32BitsIsOverflow) {
  RunConfig config;
  CallerInfo caller;
  caller.portText = "COM1:";
  // The range ends at 2147483647 and -2147483648, so 3E9 and -3E9 lie just outside on either side,
  // while 1E30 would not fit 64 bits either.
  for (const char* speedText : {"3E9", "-3E9", "1E30"}) {
    caller.speedText = speedText;
    try {
      portSettings(config, caller);
      // Reached only when portSettings returns; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << speedText << " gave no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.number(), kOverflow) << speedText;
    }
  }
}

// Records the step under which each port operation runs.
class StepRecordingPort : public FakeSerialPort {
 public:
  explicit StepRecordingPort(const DisplayState& state) : state_(state) {}
  void open(PortSettings& settings) override {
    // Noted before the base call, so the step is the one in force on entry; the base call keeps
    // the fake's own behaviour, such as its answer about the carrier.
    record("open");
    FakeSerialPort::open(settings);
  }
  void setCarrierMode(int mode) override {
    record("setCarrierMode");
    FakeSerialPort::setCarrierMode(mode);
  }
  bool carrierLost() override {
    record("carrierLost");
    return FakeSerialPort::carrierLost();
  }

  std::vector<std::string> steps;

 private:
  void record(const std::string& call) {
    steps.push_back(call + " " + std::to_string(static_cast<int>(state_.currentStep)));
  }
  // Refers to the state that setUpPort changes, so record sees the step of each operation as it
  // runs.
  const DisplayState& state_;
};

class SetUpPortTest : public ::testing::Test {
 protected:
  SetUpPortTest() {
    state.caller.portText = "COM2:";
    state.caller.speedText = "2400";
    state.caller.graphicsText = "GR";
    state.currentStep = RunStep::Ending;  // a showing calls the set-up
  }

  FakePlatform fake;
  DisplayState state;
};

TEST_F(SetUpPortTest, OpensTheRemoteCallersPortInCarrierMode0AndChecksTheCarrier) {
  setUpPort(state, fake.platform);

  // The mode must be chosen before the first look at the carrier, and the list fixes that order.
  EXPECT_EQ(fake.port.calls, (std::vector<std::string>{"open", "setCarrierMode 0", "carrierLost"}));
  EXPECT_EQ(fake.port.opened, (std::vector<PortSettings>{{2, 0, 8, 0, 2400, 0, 0}}));
  EXPECT_TRUE(fake.port.sent.empty());
  EXPECT_TRUE(state.display.portOpen);
  EXPECT_FALSE(state.display.localMode);
  // The scopes for 600, 700 and 800 have each put back the step they found, which leaves the
  // caller's 900.
  EXPECT_EQ(state.currentStep, RunStep::Ending);
}

TEST_F(SetUpPortTest, EachOperationReportsItsOwnStep) {
  StepRecordingPort port(state);
  // Put together by hand so that the recording port takes the place of the fake's own port; the
  // other parts are shared with the fake.
  Platform platform{fake.files, fake.console, fake.clock, fake.speaker, port, fake.waiter};

  setUpPort(state, platform);

  EXPECT_EQ(port.steps,
            (std::vector<std::string>{"open 600", "setCarrierMode 700", "carrierLost 800"}));
}

TEST_F(SetUpPortTest, PortZeroMeansALocalCallerAndTouchesNoPort) {
  for (const char* portText : {"COM0:", "", "COM", "CO", "COMX:"}) {
    // A fresh copy for each text, so that localMode set by one caller cannot satisfy the check for
    // the next.
    DisplayState local = state;
    local.caller.portText = portText;
    FakePlatform platform;

    setUpPort(local, platform.platform);

    EXPECT_TRUE(local.display.localMode) << '"' << portText << '"';
    EXPECT_FALSE(local.display.portOpen) << '"' << portText << '"';
    EXPECT_TRUE(platform.port.calls.empty()) << '"' << portText << '"';
    EXPECT_TRUE(platform.port.sent.empty()) << '"' << portText << '"';
    EXPECT_EQ(local.currentStep, RunStep::Ending) << '"' << portText << '"';
  }
}

TEST_F(SetUpPortTest, AMissingCarrierRightAfterOpenGoesToTheEndStepWithThePortOpen) {
  // Counts checks from 1: here the first look already finds the carrier lost.
  fake.port.carrierLostFromCheck = 1;

  EXPECT_THROW(setUpPort(state, fake.platform), GoToEndStep);

  EXPECT_EQ(fake.port.calls, (std::vector<std::string>{"open", "setCarrierMode 0", "carrierLost"}));
  // portOpen has to survive the exception, because closePortIfOpen closes only a port marked open.
  EXPECT_TRUE(state.display.portOpen);
  // The exception leaves the step at 800 instead of restoring 900.
  EXPECT_EQ(state.currentStep, RunStep::CarrierCheck);
}

// The settings are worked out inside the scope of step 600 but ahead of the call to open.
// 99999999999 is above 2147483647, so the failure leaves the fake port without a single call and
// portOpen still false.
TEST_F(SetUpPortTest, AnOverflowingSpeedFailsInStep600BeforeAnythingIsOpened) {
  state.caller.speedText = "99999999999";

  try {
    setUpPort(state, fake.platform);
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number(), kOverflow);
  }
  EXPECT_EQ(state.currentStep, RunStep::PortOpening);
  EXPECT_TRUE(fake.port.calls.empty());
  EXPECT_FALSE(state.display.portOpen);
}

TEST_F(SetUpPortTest, CheckCarrierReturnsWhileTheCarrierHolds) {
  // The first two checks pass and the third reports the loss.
  fake.port.carrierLostFromCheck = 3;

  checkCarrier(state, fake.platform);
  checkCarrier(state, fake.platform);
  EXPECT_EQ(state.currentStep, RunStep::Ending);
  EXPECT_THROW(checkCarrier(state, fake.platform), GoToEndStep);
  // Three copies of the same call: each check asks the port exactly once, including the one that
  // throws.
  EXPECT_EQ(fake.port.calls, (std::vector<std::string>(3, "carrierLost")));
}

}  // namespace
}  // namespace callroll
