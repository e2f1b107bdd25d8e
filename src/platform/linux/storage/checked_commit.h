#pragma once

// The commit of a checked replacement: the version in place compared with
// the one expected, and the new file renamed over it (or written into it),
// the two as one step between the nodes.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/file_version.h"

namespace callroll {

// What a checked commit answers when the precondition found a newer
// version; no errno is negative.
inline constexpr int kNewerInPlace = -1;

// What a checked replacement must still find in place before it commits.
struct Precondition {
  const std::string& watchedPath;
  const LinuxFileVersion& expected;
  // The file replaced is the watched one (a list replacing itself), not
  // another written from it.
  bool replacesWatched;
  // The pending entries (pending_entries.h) that the new file takes in:
  // each must still be there, and they go once it is in place.
  const std::vector<std::string>& takenIn;
  // How long the commit lock is waited for (CommitLock).
  std::chrono::milliseconds commitLockLimit;
};

// A commit lock is held for a check and a rename; only a node stopped in
// between holds it longer, and nobody may commit over that version until it
// goes on. The wait is bounded all the same, short of the minute after which
// boards give up on a door (the list lock's wait may come first): two
// thirds of the list lock's. A run that cannot have it leaves its caller
// pending rather than risk a newer list.
inline constexpr std::chrono::milliseconds kCommitLockLimit{20000};

// The takenIn of a replacement that takes in no pending entry.
inline const std::vector<std::string> kTakesInNothing;

// The precondition of a checked replacement of path.
Precondition preconditionOf(const std::string& path, const std::string& watchedPath,
                            const FileVersion& expected, const std::vector<std::string>& takenIn,
                            std::chrono::milliseconds commitLockLimit);

// What a checked replacement answers (a failure number, kOk with *written
// set or null) for the outcome error of putting *version in place over the
// file failedPath.
[[nodiscard]] int checkedAnswer(int error, const std::string& failedPath,
                                std::unique_ptr<LinuxFileVersion> version,
                                std::unique_ptr<FileVersion>* written);

// 0 when the version of the watched path is still the one expected,
// kNewerInPlace when it is not, or the errno that kept it from being seen.
// The file in place needs no opening: the expected version holds its own
// file open, so no other file can show its device and inode meanwhile.
[[nodiscard]] int checkCurrent(const Precondition& precondition);

// The commit lock of the version expected: a write lock on byte 1 of that
// version's own file, held while it is checked to be still in place and the
// new file is renamed over it (or written into it). Every node that would
// replace one version takes the same lock, and a node that read any other
// version finds its check fail, so no two commits over one version pass
// their checks together. The lock being on the file that is replaced, no
// program that locks the list's lock file, and no stall of a node holding
// the list lock, holds a commit up; a node stopped between its check and its
// rename holds up the commits over that version until it goes on, and then
// commits nothing older than it checked. Given back when it goes.
class CommitLock {
 public:
  CommitLock() = default;
  ~CommitLock();
  CommitLock(const CommitLock&) = delete;
  CommitLock& operator=(const CommitLock&) = delete;

  // 0 once held, kNewerInPlace, or the errno (EAGAIN when the lock could not
  // be had in time). A version kept open for writing takes it through its
  // own descriptor; any other through one opened by the path and compared
  // with it, so that no other file's lock is taken.
  [[nodiscard]] int take(const Precondition& precondition);

 private:
  FileDescriptor opened_;  // closing it gives the lock back
  int versionsOwn_ = -1;   // the version's descriptor, unlocked when done
};

// The commit lock of the new file open at fd, taken before it is renamed
// into place and given back by releaseCommitLock: a list that took in
// pending entries lets nobody commit over it until they are gone, or
// another list could take them in again.
void holdCommitLock(int fd);
void releaseCommitLock(int fd);

// Runs commit (the rename, or a write in place) once the precondition
// holds, the check and the commit under the expected version's commit lock;
// without a precondition at once. 0, kNewerInPlace or an errno.
template <typename Commit>
[[nodiscard]] int commitChecked(const Precondition* precondition, Commit commit) {
  if (precondition == nullptr) return commit();
  CommitLock lock;
  if (precondition->expected.exists()) {
    if (int outcome = lock.take(*precondition)) return outcome;
  }
  if (int outcome = checkCurrent(*precondition)) return outcome;
  return commit();
}

// Renames from to to unless a file is there by then: 0, kNewerInPlace or an
// errno. A file system that cannot refuse in one step is renamed over as is.
[[nodiscard]] int renameIfNoFile(const std::string& from, const std::string& to);

}  // namespace callroll
