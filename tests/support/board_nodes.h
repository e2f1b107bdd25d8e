#pragma once

// Several nodes of one board calling the built program on the same
// bulletins, and what a test watches while they do: the list's locks and
// the temporary files a node holds open.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/temp_dir.h"

namespace callroll::testkit {

// "NODE CALLER <node>".
std::string nodeCaller(int node);

// Makes board/node<n>/ with a configuration whose bulletins are the board's
// ../CALLERS.ASC and ../CALLERS.ANS, showing nothing unless config says so,
// and a drop file for nodeCaller(n) on node n; the node's error log is the
// board's ../CALLROLL.Err. Returns the node's directory.
std::string makeNode(const ScopedTempDir& board, int node, const LineChanges& config = {},
                     const LineChanges& drop = {});

// The callers on the list of both bulletins of the board (in its directory
// below, "" or a name ending in '/'), each sorted, or a failure naming the
// bulletin that is not whole or lists others than expected (in any order).
::testing::AssertionResult bothBulletinsList(const ScopedTempDir& board,
                                             std::vector<std::string> expected,
                                             const std::string& below = "");

// Some process holds the list lock (byte 0 of the lock file) or the commit
// lock (byte 1) of the list at lockPath, as F_OFD_GETLK sees it.
bool byteLocked(const std::string& lockPath, off_t byte);

// Process pid holds open a temporary of the bulletin file named name, as a
// replacement does from its creation to its rename.
bool holdsTemporaryOf(pid_t pid, const std::string& name);

}  // namespace callroll::testkit
