// The caller hangs up at points spread over the whole remote showing of the
// colour list, from its first bytes to the sign-off: on a COM1 link to a
// pseudo-terminal, and on the board's own connection (standard input and
// output) with and without that terminal as the controlling one. Each run
// ends at once through the end step, logs nothing, leaves both bulletins
// whole with the caller on top of both, and sent the caller nothing but the
// showing's own bytes up to the cut.

#include <gtest/gtest.h>
#include <unistd.h>

#include <tuple>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"
#include "support/pty.h"
#include "support/remote_caller.h"

namespace callroll {
namespace {

using namespace testkit;

// A full list of 45 (53 lines, prompts after lines 29 and 50) stays 45
// long, so the coming showing is as long as the last one's would be.
constexpr int kListLength = 45;
constexpr int kCutPoints = 15;
const LineChanges kConfig = {{6, std::to_string(kListLength)}};
const LineChanges kCaller = {{1, "COM1:"}, {10, "DORA EVANS"}};

enum class CallerLine { Com1Link, ControllingTerminal, StandardLineOnly };

std::string lineName(CallerLine line) {
  switch (line) {
    case CallerLine::Com1Link:
      return "Com1Link";
    case CallerLine::ControllingTerminal:
      return "ControllingTerminal";
    case CallerLine::StandardLineOnly:
      return "StandardLineOnly";
  }
  return "";
}

void PrintTo(CallerLine line, std::ostream* out) { *out << lineName(line); }

class HangUp : public ::testing::TestWithParam<std::tuple<CallerLine, int>> {
 protected:
  void SetUp() override { ASSERT_TRUE(fillList(board_.path(), kListLength, kConfig, kCaller)); }

  ChildSetup runSetup() {
    ChildSetup setup(board_.path());
    switch (std::get<0>(GetParam())) {
      case CallerLine::Com1Link:
        EXPECT_EQ(0, symlink(line_.slavePath().c_str(), board_.file("COM1").c_str()));
        return setup.output(console_.fd());
      case CallerLine::ControllingTerminal:
        return setup.line(line_.slaveFd()).inTerminalSession();
      case CallerLine::StandardLineOnly:
        return setup.line(line_.slaveFd());
    }
    return setup;
  }

  ScopedTempDir board_;
  PseudoTerminal line_;
  CapturedOutput console_;
};

TEST_P(HangUp, TheRunEndsAtOnceWithTheListsWholeAndNothingLogged) {
  const std::size_t total = remoteColourShowing(board_.read("CALLERS.ANS")).size();
  const std::size_t cut =
      total * static_cast<std::size_t>(std::get<1>(GetParam())) / (kCutPoints - 1);
  const std::string plainBefore = board_.read("CALLERS.ASC");
  line_.hangUpAfter(cut);
  ChildProcess run(runSetup());
  EXPECT_EQ(0, answerEveryWait(line_, run, std::chrono::seconds(10))) << "cut after " << cut;

  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
  const std::string colour = board_.read("CALLERS.ANS");
  const std::string plain = board_.read("CALLERS.ASC");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  ASSERT_TRUE(wellFormedBulletin(plain, BulletinVariant::Plain));
  const auto names = listedNames(colour, BulletinVariant::Colour);
  ASSERT_EQ(static_cast<std::size_t>(kListLength), names.size());
  EXPECT_EQ("DORA EVANS", names.front());
  // The showing ended early or not, the plain list was rewritten with the
  // caller on top and the same callers as the colour one.
  EXPECT_NE(plainBefore, plain);
  EXPECT_EQ(names, listedNames(plain, BulletinVariant::Plain));

  const std::string showing = remoteColourShowing(colour);
  ASSERT_EQ(total, showing.size());
  const std::string received = line_.received();
  EXPECT_TRUE(showing.starts_with(received)) << received.size() << " bytes received";
  // Up to the cut the showing went on as usual.
  EXPECT_GE(received.size(), cut);
}

INSTANTIATE_TEST_SUITE_P(AcrossTheShowing, HangUp,
                         ::testing::Combine(::testing::Values(CallerLine::Com1Link,
                                                              CallerLine::ControllingTerminal,
                                                              CallerLine::StandardLineOnly),
                                            ::testing::Range(0, kCutPoints)),
                         [](const auto& info) {
                           return lineName(std::get<0>(info.param)) + "_Point" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The carrier is already gone when the port is opened (the bridge's
// pseudo-terminal closed with it): the run writes the plain bulletin, logs
// the device it could not open and goes to the end step without showing a
// line.
TEST(HangUpBeforeTheShowing, ADeadCom1LineEndsTheRunAtTheCarrierCheck) {
  ScopedTempDir board;
  writeNode(board.path(), kConfig, kCaller);
  PseudoTerminal line;
  ASSERT_EQ(0, symlink(line.slavePath().c_str(), board.file("COM1").c_str()));
  line.hangUp();
  ChildProcess run(ChildSetup(board.path()));
  EXPECT_EQ(0, run.waitForExit(std::chrono::seconds(10)));
  EXPECT_EQ("Error  57at line # 600  ->(Could not open COM1 -> " + line.slavePath() +
                ": it does not exist (unplugged, or a bridge's line closed))\r\n",
            board.read("CALLROLL.Err"));
  EXPECT_TRUE(wellFormedBulletin(board.read("CALLERS.ANS"), BulletinVariant::Colour));
  EXPECT_EQ((std::vector<std::string>{"DORA EVANS"}),
            listedNames(board.read("CALLERS.ASC"), BulletinVariant::Plain));
}

}  // namespace
}  // namespace callroll
