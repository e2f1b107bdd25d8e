#include "platform/linux/storage/checked_commit.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "core/run_failure.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/storage/errno_mapping.h"
#include "platform/linux/storage/record_lock.h"

namespace callroll {
namespace {

// A commit lock is held for a check and a rename; only a node stopped in
// between holds it longer, and nobody may commit over that version until it
// goes on. The wait is bounded all the same, short of the minute after which
// boards give up on a door (the list lock's wait may come first); a node
// told to end waits only what a running holder needs at most, on a machine
// so loaded that a holder may wait its turn for the processor meanwhile,
// and well within the seconds a board gives a door between SIGTERM and
// SIGKILL. A run that cannot have it fails its write rather than risk a
// newer list.
constexpr std::chrono::milliseconds kCommitLockLimit{20000};
constexpr std::chrono::milliseconds kCommitLockGrace{2000};
// In the file that a commit replaces: byte 0 is its writer's mark while it
// was a temporary (temporary_files.h), byte 1 its commit lock.
constexpr off_t kCommitLockByte = 1;

}  // namespace

Precondition preconditionOf(const std::string& path, const std::string& watchedPath,
                            const FileVersion& expected) {
  return {watchedPath, static_cast<const LinuxFileVersion&>(expected), path == watchedPath};
}

int checkedAnswer(int error, const std::string& failedPath,
                  std::unique_ptr<LinuxFileVersion> version,
                  std::unique_ptr<FileVersion>* written) {
  if (error == kNewerInPlace) return kOk;
  if (error != 0) return failureNumberForErrno(error, failedPath, FileAccess::Write);
  *written = std::move(version);
  return kOk;
}

[[nodiscard]] int checkCurrent(const Precondition& precondition) {
  struct stat status {};
  if (::stat(precondition.watchedPath.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    return precondition.expected.sameAs(LinuxFileVersion()) ? 0 : kNewerInPlace;
  }
  const LinuxFileVersion current(FileDescriptor(), status);
  return precondition.expected.sameAs(current) ? 0 : kNewerInPlace;
}

[[nodiscard]] int lockVersionForCommit(const Precondition& precondition, FileDescriptor* file) {
  // Opened by its path and compared, so that no other file's lock is taken;
  // a newer file in place fails the check at once.
  *file = openDescriptor(precondition.watchedPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (!file->valid()) return errno == ENOENT ? kNewerInPlace : errno;
  struct stat status {};
  if (::fstat(file->get(), &status) != 0) return errno;
  if (!precondition.expected.sameAs(LinuxFileVersion(FileDescriptor(), status))) {
    return kNewerInPlace;
  }
  if (!lockWithin(file->get(), F_OFD_SETLK, writeLockOn(kCommitLockByte, 1), kCommitLockLimit,
                  {toldToEndOrHungUp, kCommitLockGrace})) {
    return EAGAIN;
  }
  return 0;
}

[[nodiscard]] int renameIfNoFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return kNewerInPlace;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace callroll
