#pragma once

// Reading a file, and looking at where paths lead, and nothing else: what a
// sysop's check of a board is handed, so that it cannot replace, lock,
// create or add to a file even by mistake. The run's FileSystem
// (file_system.h) is one. Answers kOk or a failure number
// (core/run_failure.h); never throws.

#include <cstddef>
#include <string>

namespace callroll {

class FileReader {
 public:
  virtual ~FileReader() = default;

  // Reads the file at path into *contents, at most its first limit bytes:
  // the rest is never read, so that a device without end or a huge file
  // costs no more than limit. On failure *contents is empty.
  [[nodiscard]] virtual int readFile(const std::string& path, std::size_t limit,
                                     std::string* contents) = 0;

  // What the file path names is, once its symbolic links are followed: two
  // paths that name one file (hard links too) or, where neither is there
  // yet, would be made as one file have the same identity, and no others.
  // Looked up once a path, however many others it is compared with.
  virtual std::string fileIdentity(const std::string& path) = 0;
  // The lock file that a run keeps beside the list kept at listPath.
  virtual std::string listLockFile(const std::string& listPath) = 0;
};

}  // namespace callroll
