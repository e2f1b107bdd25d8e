/*
 * Runs endRun and closePortIfOpen against a console and a port that write into one shared log, so
 * the order between screen and port operations can be compared as well as the operations
 * themselves. Each entry is stamped with the trap and step found in the state at the moment of the
 * call. The table test uses the plain fakes instead, because there only the presence of the
 * sign-off and the close matters.
 */
#include "display/end_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using testkit::FakeConsole;
using testkit::FakePlatform;
using testkit::FakeSerialPort;

// Two separate sends in this order; the same bytes joined into one send would not compare equal.
const std::vector<std::string> kSignOff = {" \n", " "};

const char* trapName(FailureTrap trap) {
  switch (trap) {
    case FailureTrap::LogTrap:
      return "LogTrap";
    case FailureTrap::SignOffTrap:
      return "SignOffTrap";
    case FailureTrap::CloseTrap:
      return "CloseTrap";
    case FailureTrap::None:
      return "none";
    default:
      return "another trap";
  }
}

// Writes down, in one log shared by the screen and the port, each operation
// of the end step with the trap and the step in force.
class Recorder {
 public:
  explicit Recorder(const DisplayState& state) : state_(state) {}
  void note(const std::string& what) {
    // A clear with LogTrap in force at step 900 becomes "clear [LogTrap, 900]".
    log.push_back(what + " [" + trapName(state_.trapInForce) + ", " +
                  std::to_string(static_cast<int>(state_.currentStep)) + "]");
  }
  std::vector<std::string> log;

 private:
  // A reference, not a copy: each note must read the trap and step as they stand at that call,
  // after endRun has changed them.
  const DisplayState& state_;
};

class RecordingConsole : public FakeConsole {
 public:
  explicit RecordingConsole(Recorder& recorder) : recorder_(recorder) {}
  void clearScreen() override { recorder_.note("clear"); }

 private:
  Recorder& recorder_;
};

class RecordingPort : public FakeSerialPort {
 public:
  explicit RecordingPort(Recorder& recorder) : recorder_(recorder) {}
  void sendText(std::string_view bytes) noexcept override {
    recorder_.note("send \"" + std::string(bytes) + "\"");
  }
  void close() noexcept override { recorder_.note("close"); }

 private:
  Recorder& recorder_;
};

class EndRunTest : public ::testing::Test {
 protected:
  EndRunTest() {
    state.config.showToCaller = true;
    state.display.portOpen = true;
    state.trapInForce = FailureTrap::LogTrap;
    // Starts at step 500, so the 900 in the log of endRun can only come from endRun itself.
    state.currentStep = RunStep::BulletinPass;
  }

  FakePlatform fake;
  // Declaration order matters from here to platform: members are built in this order, and each one
  // refers to members above it.
  DisplayState state;
  Recorder recorder{state};
  RecordingConsole console{recorder};
  RecordingPort port{recorder};
  Platform platform{fake.files, console, fake.clock, fake.speaker, port, fake.waiter};
};

TEST_F(EndRunTest, ClearsThenSignsOffUnderSignOffTrapThenClosesUnderCloseTrap) {
  endRun(state, platform);

  EXPECT_EQ(recorder.log, (std::vector<std::string>{
                              "clear [LogTrap, 900]",
                              "send \" \n\" [SignOffTrap, 900]",
                              "send \" \" [SignOffTrap, 900]",
                              "close [CloseTrap, 900]",
                          }));
  EXPECT_EQ(state.trapInForce, FailureTrap::CloseTrap);
}

TEST_F(EndRunTest, TheSignOffIsDueOnlyToARemoteCallerWhoMayBeShownBulletins) {
  struct Row {
    const char* name;
    bool showToCaller;
    bool doNotShow;
    bool portOpen;
    bool signOff;
  };
  // The first row meets all three conditions for the sign-off; each of the others breaks exactly
  // one of them.
  const Row rows[] = {
      {"remote caller shown bulletins", true, false, true, true},
      {"showing not configured", false, false, true, false},
      {"hidden caller", true, true, true, false},
      {"port never opened: a local caller, or nothing shown", true, false, false, false},
  };
  for (const Row& row : rows) {
    FakePlatform plain;
    DisplayState run;
    run.config.showToCaller = row.showToCaller;
    run.doNotShow = row.doNotShow;
    run.display.portOpen = row.portOpen;

    endRun(run, plain.platform);

    EXPECT_EQ(plain.console.events, (std::vector<std::string>{"clear"})) << row.name;
    EXPECT_EQ(plain.port.sent, row.signOff ? kSignOff : std::vector<std::string>{}) << row.name;
    // The fake port keeps sends apart from calls, so "close" is the sole call even in the row with
    // a sign-off.
    EXPECT_EQ(plain.port.calls,
              row.portOpen ? std::vector<std::string>{"close"} : std::vector<std::string>{})
        << row.name;
  }
}

TEST_F(EndRunTest, ClosePortIfOpenDoesOnlyTheClosing) {
  state.currentStep = RunStep::Ending;  // as in the log trap's action

  // The fixture meets the conditions for a sign-off, so a log with the close alone shows that
  // neither clear nor sends belong to this function.
  closePortIfOpen(state, platform);

  EXPECT_EQ(recorder.log, (std::vector<std::string>{"close [CloseTrap, 900]"}));
}

TEST_F(EndRunTest, ClosePortIfOpenLeavesAPortThatWasNeverOpened) {
  state.display.portOpen = false;

  closePortIfOpen(state, platform);

  EXPECT_TRUE(recorder.log.empty());
  // The trap moves on from LogTrap even though there was nothing to close.
  EXPECT_EQ(state.trapInForce, FailureTrap::CloseTrap);
}

}  // namespace
}  // namespace callroll
