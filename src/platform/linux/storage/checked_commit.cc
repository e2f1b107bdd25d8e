#include "platform/linux/storage/checked_commit.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "core/run_failure.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/storage/errno_mapping.h"
#include "platform/linux/storage/list_lock_file.h"
#include "platform/linux/storage/record_lock.h"

namespace callroll {
namespace {

// A node told to end waits for the commit lock only what a running holder
// needs at most, on a machine so loaded that a holder may wait its turn for
// the processor meanwhile, and well within the seconds a board gives a door
// between SIGTERM and SIGKILL.
constexpr std::chrono::milliseconds kCommitLockGrace{2000};
// In the file that a commit replaces: byte 0 is its writer's mark while it
// was a temporary (temporary_files.h), byte 1 its commit lock.
constexpr off_t kCommitLockByte = 1;
// In the list's lock file (list_lock.h), beside the list lock and the queue.
constexpr off_t kOthersVersionCommitLockByte = 3;

}  // namespace

Precondition preconditionOf(const std::string& path, const std::string& watchedPath,
                            const FileVersion& expected, const std::vector<std::string>& takenIn,
                            std::chrono::milliseconds commitLockLimit) {
  return {watchedPath, static_cast<const LinuxFileVersion&>(expected), path == watchedPath, takenIn,
          commitLockLimit};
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

namespace {

// The commit lock of a version this user may not open for writing (root's,
// left by a sysop's first try as root): byte 3 of the list's lock file, or
// of this user's own where that one cannot be used. The board's nodes all
// meet such a version alike, so they all take this one.
[[nodiscard]] int lockOthersVersionForCommit(const Precondition& precondition,
                                             FileDescriptor* file) {
  const std::string lockFile = lockFileOf(precondition.watchedPath);
  OpenedLockFile opened = openLockFile(lockFile);
  if (opened.unusable != kOk) opened = openLockFile(fallbackLockFileOf(lockFile, ::geteuid()));
  if (!opened.file.valid()) return EACCES;
  *file = std::move(opened.file);
  if (!lockWithin(file->get(), F_OFD_SETLK, writeLockOn(kOthersVersionCommitLockByte, 1),
                  precondition.commitLockLimit, {toldToEndOrHungUp, kCommitLockGrace})) {
    return EAGAIN;
  }
  return 0;
}

}  // namespace

CommitLock::~CommitLock() {
  if (versionsOwn_ >= 0) releaseCommitLock(versionsOwn_);
}

int CommitLock::take(const Precondition& precondition) {
  const GivingWay givingWay{toldToEndOrHungUp, kCommitLockGrace};
  if (precondition.expected.writable()) {
    if (!lockWithin(precondition.expected.fd(), F_OFD_SETLK, writeLockOn(kCommitLockByte, 1),
                    precondition.commitLockLimit, givingWay)) {
      return EAGAIN;
    }
    versionsOwn_ = precondition.expected.fd();
    return 0;
  }
  // A newer file in place fails the comparison at once.
  opened_ = openDescriptor(precondition.watchedPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened_.valid() && (errno == EACCES || errno == EPERM)) {
    return lockOthersVersionForCommit(precondition, &opened_);
  }
  if (!opened_.valid()) return errno == ENOENT ? kNewerInPlace : errno;
  struct stat status {};
  if (::fstat(opened_.get(), &status) != 0) return errno;
  if (!precondition.expected.sameAs(LinuxFileVersion(FileDescriptor(), status))) {
    return kNewerInPlace;
  }
  if (!lockWithin(opened_.get(), F_OFD_SETLK, writeLockOn(kCommitLockByte, 1),
                  precondition.commitLockLimit, givingWay)) {
    return EAGAIN;
  }
  return 0;
}

void holdCommitLock(int fd) {
  // Nobody else knows the file yet, so this cannot wait; where the file
  // system has no locks, there is no commit lock to keep out others either.
  (void)lockWithin(fd, F_OFD_SETLK, writeLockOn(kCommitLockByte, 1), std::chrono::milliseconds(0),
                   {});
}

void releaseCommitLock(int fd) {
  struct flock request = writeLockOn(kCommitLockByte, 1);
  request.l_type = F_UNLCK;
  ::fcntl(fd, F_OFD_SETLK, &request);
}

[[nodiscard]] int renameIfNoFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return kNewerInPlace;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace callroll
