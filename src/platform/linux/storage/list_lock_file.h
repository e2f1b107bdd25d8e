#pragma once

// Which file carries the list lock. The list's own lock file, beside the
// file its path leads to, is the one every node, earlier builds and other
// programs use. One that cannot be used is left as it is (a directory, a
// link, a FIFO or device, a file with other names, a file this user cannot
// open for reading and writing, as a first try of the door as root leaves
// behind), and the run takes its turns in a lock file of its own user's
// beside it instead, which every node of that user shares: those nodes
// still exclude each other, and the checked commits keep every other
// writer's callers. Without the queue's lock the nodes' readings went stale
// under one another's commits until their re-readings ran out.

#include <sys/types.h>

#include <string>

#include "platform/linux/process/file_descriptor.h"

namespace callroll {

// The lock file of the list kept at path. The locks belong to the file that
// is replaced, so it lies beside the file that the path's links lead to (or
// will be made at): nodes that name one list by different paths, through
// links or not, lock the same file.
std::string lockFileOf(const std::string& listPath);

// The lock file the runs of user take turns in when the list's own, at
// lockFile, cannot be used: "<lockFile>.<user id>".
std::string fallbackLockFileOf(const std::string& lockFile, uid_t user);

// Opens (creating it when missing) the lock file at path for its locks and
// counters: kOk with *file open, or the failure number that keeps it from
// use (75 for a file that is not a plain file of one name, or that this
// user may not open for reading and writing), with nothing opened, made or
// written through a link.
[[nodiscard]] int openLockFile(const std::string& path, FileDescriptor* file);

}  // namespace callroll
