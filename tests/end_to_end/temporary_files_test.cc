// The built program killed (SIGKILL) while it writes a bulletin, as a board
// kills a door that outstays its time: whatever temporary file the killed
// run leaves is gone once the next run has been, and no leftover ever makes
// a later call fail, also on a board that gives every call its own PID
// namespace and so the same process number.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "support/board_nodes.h"
#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

class TemporaryFiles : public ::testing::Test {
 protected:
  void SetUp() override { node_ = makeNode(board_, 1); }

  // Kills a run of the node while it holds a temporary of either bulletin;
  // false when the run ended first.
  bool killWhileWriting(ChildSetup setup) {
    ChildProcess run(setup);
    for (;;) {
      const pid_t program = run.programPid();
      if (!run.running()) return false;
      if (program <= 0) continue;
      if (holdsTemporaryOf(program, "CALLERS.ANS") || holdsTemporaryOf(program, "CALLERS.ASC")) {
        kill(program, SIGKILL);
        run.waitForExit();
        return true;
      }
    }
  }
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const std::string& name : board_.names()) {
      if (name.ends_with(".tmp")) found.push_back(name);
    }
    return found;
  }

  ScopedTempDir board_;
  std::string node_;
};

TEST_F(TemporaryFiles, WhatAKilledRunLeavesIsGoneOnceTheNextRunHasBeen) {
  int killed = 0;
  for (int attempt = 0; attempt < 40 && killed < 10; ++attempt) {
    killed += killWhileWriting(ChildSetup(node_)) ? 1 : 0;
  }
  ASSERT_EQ(10, killed);
  EXPECT_FALSE(temporaries().empty()) << "a kill while writing leaves its temporary file";
  EXPECT_EQ(0, runProgram(node_).exitStatus);
  EXPECT_EQ(std::vector<std::string>{}, temporaries());
  const std::string colour = board_.read("CALLERS.ANS");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  EXPECT_EQ(nodeCaller(1), listedNames(colour, BulletinVariant::Colour).front());
}

TEST_F(TemporaryFiles, CallsWithTheSameProcessNumberNeverMeetTheirLeftovers) {
  if (!pidNamespacesAllowed()) GTEST_SKIP() << "needs the right to make PID namespaces";
  // What a hundred killed calls of process number 1 left with the earlier
  // naming: then every call failed with 57.
  for (const char* bulletin : {".CALLERS.ANS.1-", ".CALLERS.ASC.1-"}) {
    for (int counter = 0; counter < 100; ++counter) {
      board_.write(bulletin + std::to_string(counter) + ".tmp", "left by a killed call");
    }
  }
  int killed = 0;
  for (int attempt = 0; attempt < 20 && killed < 3; ++attempt) {
    killed += killWhileWriting(ChildSetup(node_).inOwnPidNamespace()) ? 1 : 0;
  }
  EXPECT_EQ(3, killed);
  ChildProcess call(ChildSetup(node_).inOwnPidNamespace());
  EXPECT_EQ(0, call.waitForExit());
  EXPECT_EQ(std::vector<std::string>{}, temporaries());
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
  // A call killed while writing its plain bulletin had its colour one in
  // place already, so the list holds this call and any such, all of them the
  // same caller, and the plain bulletin lists what the colour one does.
  const std::vector<std::string> listed =
      listedNames(board_.read("CALLERS.ANS"), BulletinVariant::Colour);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(std::vector<std::string>(listed.size(), nodeCaller(1)), listed);
  EXPECT_TRUE(bothBulletinsList(board_, listed));
}

}  // namespace
}  // namespace callroll
