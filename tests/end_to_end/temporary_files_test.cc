// The built program killed (SIGKILL) while it writes a bulletin, as a board
// kills a door that outstays its time: whatever temporary file the killed
// run leaves is gone once the next run has been, and no leftover ever makes
// a later call fail, also on a board that gives every call its own PID
// namespace and so the same process number. A bulletin takes its name only
// once its bytes are on the disk, so that a crash leaves the old list or the
// new one, never a file of the new name whose bytes were still to come.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/board_nodes.h"
#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/fsync_gate.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

class TemporaryFiles : public ::testing::Test {
 protected:
  void SetUp() override { node_ = makeNode(board_, 1); }

  // Kills a run of the node once it has synced its sync-th temporary, before
  // the rename: the colour bulletin's (sync 1) or the plain one's (sync 2),
  // or, on a list a killed run left started over, the reset's plain one.
  ::testing::AssertionResult killWhileWriting(ChildSetup setup, int sync) {
    const FsyncGate gate;
    ChildProcess run(gate.watch(std::move(setup), sync));
    if (!gate.waitUntilHeld(run)) {
      return ::testing::AssertionFailure()
             << "the run never synced a temporary (sync " << sync << ")";
    }
    const pid_t program = run.programPid();
    const bool holds =
        holdsTemporaryOf(program, "CALLERS.ANS") || holdsTemporaryOf(program, "CALLERS.ASC");
    kill(program, SIGKILL);
    run.waitForExit();
    if (!holds) {
      return ::testing::AssertionFailure()
             << "the run synced " << gate.heldFile() << ", not a temporary of a bulletin";
    }
    return ::testing::AssertionSuccess();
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
  for (int kill = 0; kill < 10; ++kill) {
    ASSERT_TRUE(killWhileWriting(ChildSetup(node_), 1 + kill % 2));
  }
  EXPECT_FALSE(temporaries().empty()) << "a kill while writing leaves its temporary file";
  EXPECT_EQ(0, runProgram(node_).exitStatus);
  EXPECT_EQ(std::vector<std::string>{}, temporaries());
  const std::string colour = board_.read("CALLERS.ANS");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  EXPECT_EQ(nodeCaller(1), listedNames(colour, BulletinVariant::Colour).front());
}

TEST_F(TemporaryFiles, CallsWithTheSameProcessNumberNeverMeetTheirLeftovers) {
  if (!pidNamespacesAllowed()) GTEST_SKIP() << "needs the right to make PID namespaces";
  // What a hundred killed calls of process number 1 left of each bulletin.
  for (const char* bulletin : {".CALLERS.ANS.", ".CALLERS.ASC."}) {
    for (unsigned call = 0; call < 100; ++call) {
      char digits[17];
      std::snprintf(digits, sizeof digits, "%016x", 0x10001u * call);
      board_.write(bulletin + std::string(digits) + ".tmp", "left by a killed call");
    }
  }
  for (int sync : {1, 2, 1}) {
    EXPECT_TRUE(killWhileWriting(ChildSetup(node_).inOwnPidNamespace(), sync));
  }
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

// The journal of the preloaded gate holds each sync and each rename with the
// file's inode, size and modification time: a bulletin renamed into place
// with bytes written after its last sync, or never synced, shows there.
TEST_F(TemporaryFiles, EachBulletinIsOnTheDiskBeforeItTakesItsName) {
  for (const char* board : {"with no list yet", "with a list"}) {
    const FsyncGate gate;
    ChildProcess run(gate.watch(ChildSetup(node_)));
    EXPECT_EQ(0, run.waitForExit()) << board;
    EXPECT_TRUE(gate.everyRenameOntoWasSynced({"CALLERS.ANS", "CALLERS.ASC"})) << board;
  }
}

}  // namespace
}  // namespace callroll
