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

#include "core/run_failure.h"
#include "platform/linux/process/file_descriptor.h"

namespace callroll {

// The lock file of the list kept at path. The locks belong to the file that
// is replaced, so it lies beside the file that the path's links lead to (or
// will be made at): nodes that name one list by different paths, through
// links or not, lock the same file.
std::string lockFileOf(const std::string& listPath);
// The lock file of the list whose file, its links followed, is target.
std::string lockFileBeside(const std::string& target);

// The lock file the runs of user take turns in when the list's own, at
// lockFile, cannot be used: "<lockFile>.<user id>".
std::string fallbackLockFileOf(const std::string& lockFile, uid_t user);

// The lock file at path as openLockFile found it.
struct OpenedLockFile {
  FileDescriptor file;  // open when it can be used
  // 75 when a file at its name cannot be used: one that is not a plain file
  // of one name, or that this user may not open for reading and writing.
  // kOk also when it could not be made (its directory missing or not
  // writable, no free descriptor): the list's own replacements beside it
  // meet that cause and report it, and no fallback could be made there.
  int unusable = kOk;
};

// Opens the lock file at path for its locks and counters, creating it when
// missing, with nothing opened, made or written through a link.
OpenedLockFile openLockFile(const std::string& path);

}  // namespace callroll
