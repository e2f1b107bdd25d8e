// The list lock's file and its fallback.
//
// System calls: lstat and readlink (symbolic_links.h) to find the list's
// target; lstat, open and fstat of the lock file.

#include "platform/linux/storage/list_lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

// A plain file with no other name: its counters may be written without
// reaching any other file. A count of 0 is a file system that keeps none.
bool isLockable(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink <= 1;
}

// An open's error that comes from the file at the name, not from a lack
// of descriptors or memory: its mode or owner, a read-only volume, and
// what O_NOFOLLOW and O_RDWR refuse (a link, a directory, a socket).
bool refusesThisRun(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ELOOP || error == EISDIR ||
         error == ENXIO;
}

}  // namespace

std::string lockFileOf(const std::string& listPath) {
  LinkTarget target;
  return lockFileBeside(followLinks(listPath, &target) == 0 ? target.path : listPath);
}

std::string lockFileBeside(const std::string& target) { return target + ".lock"; }

std::string fallbackLockFileOf(const std::string& lockFile, uid_t user) {
  return lockFile + "." + std::to_string(user);
}

OpenedLockFile openLockFile(const std::string& path) {
  OpenedLockFile opened;
  // Looked at before it is opened, so that a device or FIFO put there is
  // never opened at all; the open's own look below settles a race.
  struct stat status {};
  const bool there = ::lstat(path.c_str(), &status) == 0;
  if (there && !isLockable(status)) {
    opened.unusable = kPathFileAccessError;
    return opened;
  }
  FileDescriptor file = openDescriptor(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (!file.valid()) {
    if (there && refusesThisRun(errno)) opened.unusable = kPathFileAccessError;
    return opened;
  }
  if (::fstat(file.get(), &status) != 0 || !isLockable(status)) {
    opened.unusable = kPathFileAccessError;
    return opened;
  }
  opened.file = std::move(file);
  return opened;
}

}  // namespace callroll
