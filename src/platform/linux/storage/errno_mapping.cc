// errno to failure numbers.
//
// System calls: stat, only to tell a missing file from a missing directory
// when the error is ENOENT. Nothing is opened or retried here. EBUSY, ETXTBSY
// and EAGAIN mean another process holds the file: the sharing violation of
// 70. Record-lock contention never comes here; its callers wait it out.

#include "platform/linux/storage/errno_mapping.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/run_failure.h"

namespace callroll {
namespace {

// The directory that holds the last component of path.
std::string parentDirectory(const std::string& path) {
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const std::size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool isUsablePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

int failureNumberForErrno(int error, const std::string& path, FileAccess access) {
  if (!isUsablePath(path)) return kBadFileName;
  switch (error) {
    case ENOENT:
      if (access == FileAccess::Read && isDirectory(parentDirectory(path))) return kFileNotFound;
      return kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit (SIGXFSZ is ignored): as a full disk
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return kPermissionDenied;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kDeviceIoError;  // EIO and everything without a closer meaning
  }
}

}  // namespace callroll
