#pragma once

// The commit of a checked replacement: the version in place compared with
// the one expected, and the new file renamed over it (or written into it),
// the two as one step between the nodes.

#include <memory>
#include <string>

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
};

// The precondition of a checked replacement of path.
Precondition preconditionOf(const std::string& path, const std::string& watchedPath,
                            const FileVersion& expected);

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
// commits nothing older than it checked. 0 once held, kNewerInPlace, or the
// errno (EAGAIN when the lock could not be had in time).
[[nodiscard]] int lockVersionForCommit(const Precondition& precondition, FileDescriptor* file);

// Runs commit (the rename, or a write in place) once the precondition
// holds, the check and the commit under the expected version's commit lock;
// without a precondition at once. 0, kNewerInPlace or an errno.
template <typename Commit>
[[nodiscard]] int commitChecked(const Precondition* precondition, Commit commit) {
  if (precondition == nullptr) return commit();
  FileDescriptor locked;  // closing it gives the commit lock back
  if (precondition->expected.exists()) {
    if (int outcome = lockVersionForCommit(*precondition, &locked)) return outcome;
  }
  if (int outcome = checkCurrent(*precondition)) return outcome;
  return commit();
}

// Renames from to to unless a file is there by then: 0, kNewerInPlace or an
// errno. A file system that cannot refuse in one step is renamed over as is.
[[nodiscard]] int renameIfNoFile(const std::string& from, const std::string& to);

}  // namespace callroll
