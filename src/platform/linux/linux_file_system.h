#pragma once

// The program's files on a Linux file system; the contracts are those of
// file_system.h. Bulletins are replaced through a temporary file beside
// them; the error log and the list are guarded by fcntl record locks, which
// also hold across NFS.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace callroll {

class LinuxFileSystem : public FileSystem {
 public:
  [[nodiscard]] int readFile(const std::string& path, std::string* contents) override;
  // A device or FIFO behind path cannot be renamed over and is written in
  // place. A file with no write permission bit at all is 75, for root too.
  [[nodiscard]] int replaceFile(const std::string& path, std::string_view contents) override;
  // Waits briefly for the log's lock; without it the line still goes to the
  // end in one write, but no end-of-file mark is dropped.
  [[nodiscard]] int appendLogLine(const std::string& path, std::string_view line) override;
  // The lock is an fcntl write lock on path + ".lock", created beside the
  // list (0666 less the umask) and never deleted. The wait also ends, with
  // nullptr, when the process is told to end. Locks belong to the process:
  // a second lockList in the same process is not kept out.
  std::unique_ptr<FileLock> lockList(const std::string& path,
                                     std::chrono::milliseconds limit) override;
};

}  // namespace callroll
