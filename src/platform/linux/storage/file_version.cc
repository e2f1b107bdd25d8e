/*
 * Turns a path into a version: the opened descriptor with its status, or an absence.
 */
#include "platform/linux/storage/file_version.h"

#include <fcntl.h>

#include <cerrno>

namespace callroll {

[[nodiscard]] int openVersion(const std::string& path, std::unique_ptr<LinuxFileVersion>* version) {
  FileDescriptor file(openDescriptor(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
  if (!file.valid()) {
    // Saved first, since the allocation below may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) *version = std::make_unique<LinuxFileVersion>();
    return error;
  }
  struct stat status {};
  // Asks the descriptor, not path, so a rename in between cannot mix two files.
  if (::fstat(file.get(), &status) != 0) return errno;
  *version = std::make_unique<LinuxFileVersion>(std::move(file), status);
  return 0;
}

}  // namespace callroll
