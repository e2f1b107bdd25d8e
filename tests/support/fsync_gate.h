#pragma once

// The built program watched at its syncs through the preloaded gate
// (fsync_gate.c): a run can be held just after it has synced a file, before
// it renames that file into place, however fast the file system syncs; and
// the journal of its syncs and renames shows whether each file it renamed
// was on the disk, as it then was, before it took the new name.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace callroll::testkit {

class FsyncGate {
 public:
  // setup, with the gate preloaded; holdAt > 0 holds the run's holdAt-th
  // sync (1 is the first) until release(). The gate must outlive the run.
  ChildSetup watch(ChildSetup setup, int holdAt = 0) const;
  // setup, with the gate preloaded, holding the run's holdAt-th rename (1
  // is the first) just before it is made, until release().
  ChildSetup holdAtRename(ChildSetup setup, int holdAt) const;

  // Waits until the run holds at its sync or rename: false when it ended or did not
  // get there within the limit.
  bool waitUntilHeld(ChildProcess& run,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // The file the held sync synced (its name as the run saw it).
  std::string heldFile() const;
  // Lets a held sync, or one still to come, go on.
  void release() const;

  // Every rename onto a file named one of names was of a file synced after
  // its last change, and each name was renamed onto at least once.
  ::testing::AssertionResult everyRenameOntoWasSynced(const std::vector<std::string>& names) const;

 private:
  ScopedTempDir directory_;
};

}  // namespace callroll::testkit
