#include "platform/linux/storage/file_reading.h"

#include <utility>

#include "core/run_failure.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/errno_mapping.h"

namespace callroll {

[[nodiscard]] int readOpenFile(const std::string& path, int fd, const struct stat& status,
                               std::size_t limit, std::string* contents) {
  std::string bytes;
  if (int error = readAll(fd, status, limit, &bytes)) {
    return failureNumberForErrno(error, path, FileAccess::Read);
  }
  *contents = std::move(bytes);
  return kOk;
}

}  // namespace callroll
