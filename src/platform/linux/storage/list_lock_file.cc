// The list lock's file and its fallback.
//
// System calls: lstat and readlink (symbolic_links.h) to find the list's
// target; lstat, open and fstat of the lock file.

#include "platform/linux/storage/list_lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/run_failure.h"
#include "platform/linux/storage/errno_mapping.h"
#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

// A plain file with no other name: its counters may be written without
// reaching any other file.
bool isLockable(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

}  // namespace

std::string lockFileOf(const std::string& listPath) {
  LinkTarget target;
  return (followLinks(listPath, &target) == 0 ? target.path : listPath) + ".lock";
}

std::string fallbackLockFileOf(const std::string& lockFile, uid_t user) {
  return lockFile + "." + std::to_string(user);
}

int openLockFile(const std::string& path, FileDescriptor* file) {
  *file = FileDescriptor();
  // Looked at before it is opened, so that a device or FIFO put there is
  // never opened at all; the open's own look below settles a race.
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && !isLockable(status)) return kPathFileAccessError;
  FileDescriptor opened = openDescriptor(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (!opened.valid()) {
    // O_NOFOLLOW refuses a link with ELOOP; a socket cannot be opened.
    if (errno == ELOOP || errno == ENXIO) return kPathFileAccessError;
    return failureNumberForErrno(errno, path, FileAccess::Write);
  }
  if (::fstat(opened.get(), &status) != 0 || !isLockable(status)) return kPathFileAccessError;
  *file = std::move(opened);
  return kOk;
}

}  // namespace callroll
