#include "platform/linux/storage/file_version.h"

#include <fcntl.h>

#include <cerrno>

namespace callroll {

[[nodiscard]] int openVersion(const std::string& path, VersionAccess access,
                              std::unique_ptr<LinuxFileVersion>* version) {
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW;
  FileDescriptor file;
  if (access == VersionAccess::Writable) {
    file = openDescriptor(path, O_RDWR | kFlags);
    if (!file.valid() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      access = VersionAccess::ReadOnly;
    }
  }
  if (access == VersionAccess::ReadOnly) file = openDescriptor(path, O_RDONLY | kFlags);
  if (!file.valid()) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) *version = std::make_unique<LinuxFileVersion>();
    return error;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return errno;
  *version = std::make_unique<LinuxFileVersion>(std::move(file), status, access);
  return 0;
}

}  // namespace callroll
