// The board directory looked at, never changed.
//
// System calls: stat and lstat (what a path is, whether a link dangles),
// readlink (the file a link to a bulletin names, whose directory gets the
// new file, as a run follows it: symbolic_links.h), access with W_OK | X_OK
// (whether a file can be made in a
// directory, read-only filesystems included) and W_OK (whether a file can be
// added to); setlocale/nl_langinfo through
// locale_charset.h.
//
// Left out: nothing is opened for writing, created, locked or removed, not
// even to try; access answers for the real user, which is the user a board
// runs its doors as.

#include "platform/linux/linux_board_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/locale_charset.h"
#include "platform/linux/symbolic_links.h"

namespace callroll {
namespace {

// The directory a new file beside path is made in.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

WriteAccess directoryAccess(const std::string& directory) {
  struct stat entry {};
  if (stat(directory.c_str(), &entry) != 0) {
    return errno == ENOTDIR ? WriteAccess::NotADirectory : WriteAccess::DirectoryMissing;
  }
  if (!S_ISDIR(entry.st_mode)) return WriteAccess::NotADirectory;
  if (access(directory.c_str(), W_OK | X_OK) != 0) return WriteAccess::DirectoryNotWritable;
  return WriteAccess::Possible;
}

}  // namespace

WriteAccess LinuxBoardDirectory::replaceAccess(const std::string& path) {
  // A run makes the new file beside the one the links name, existing or not.
  LinkTarget target;
  if (const int error = followLinks(path, &target)) {
    return error == ENOTDIR ? WriteAccess::NotADirectory : WriteAccess::DirectoryMissing;
  }
  const WriteAccess directory = directoryAccess(directoryOf(target.path));
  if (!target.exists || directory != WriteAccess::Possible) return directory;
  if (S_ISDIR(target.status.st_mode)) return WriteAccess::FileIsADirectory;
  if ((target.status.st_mode & 0222) == 0) return WriteAccess::FileReadOnly;
  return WriteAccess::Possible;
}

WriteAccess LinuxBoardDirectory::appendAccess(const std::string& path) {
  struct stat entry {};
  if (stat(path.c_str(), &entry) != 0) {
    if (errno == ENOTDIR) return WriteAccess::NotADirectory;
    return directoryAccess(directoryOf(path));
  }
  if (S_ISDIR(entry.st_mode)) return WriteAccess::FileIsADirectory;
  if ((entry.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
    return WriteAccess::FileReadOnly;
  }
  return WriteAccess::Possible;
}

PortLink LinuxBoardDirectory::portLink(int port) {
  const std::string name = linkDirectory_ + "/COM" + std::to_string(port);
  struct stat entry {};
  if (lstat(name.c_str(), &entry) != 0) return PortLink::Absent;
  return stat(name.c_str(), &entry) == 0 ? PortLink::Present : PortLink::Dangling;
}

bool LinuxBoardDirectory::localeSpeaksUtf8() { return environmentLocaleSpeaksUtf8(); }

}  // namespace callroll
