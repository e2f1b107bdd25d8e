#pragma once

// The program's files on a Linux file system; the contracts are those of
// file_system.h. Bulletins are replaced through a temporary file beside
// them (temporary_files.h); the error log and the list are guarded by fcntl
// record locks, which also hold across NFS.
//
// The list's whole cycle between nodes, the locks and files it uses and why,
// is docs/list-protocol.md: read it before changing a lock or a check here.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/linux/storage/checked_commit.h"

namespace callroll {

class LinuxFileSystem : public FileSystem {
 public:
  // commitLockLimit: how long a checked replacement waits for its commit
  // lock (checked_commit.h).
  explicit LinuxFileSystem(std::chrono::milliseconds commitLockLimit = kCommitLockLimit)
      : commitLockLimit_(commitLockLimit) {}

  // A read that meets ESTALE (a file another machine replaced on a network
  // volume) opens the path again and reads anew (file_reading.h).
  [[nodiscard]] int readFile(const std::string& path, std::size_t limit,
                             std::string* contents) override;
  std::string fileIdentity(const std::string& path) override;
  std::string listLockFile(const std::string& listPath) override;
  [[nodiscard]] int readFileVersion(const std::string& path, std::size_t limit,
                                    std::string* contents,
                                    std::unique_ptr<FileVersion>* version) override;
  // A device or FIFO behind path cannot be renamed over and is written in
  // place. A file with no write permission bit at all is 75, for root too.
  [[nodiscard]] int replaceFileWith(const std::string& path,
                                    const ContentWriter& writeContents) override;
  // The check and the rename are serialised by a commit lock on byte 1 of
  // the expected version's own file, waited for up to commitLockLimit (2 s
  // once the process is told to end or hung up); without it the
  // replacement fails with 70 and changes nothing. A first list (none expected) goes in only
  // while there is none.
  [[nodiscard]] int replaceFileIfCurrentWith(const std::string& path,
                                             const ContentWriter& writeContents,
                                             const std::string& watchedPath,
                                             const FileVersion& expected,
                                             const std::vector<std::string>& takenIn,
                                             std::unique_ptr<FileVersion>* written) override;
  // The temporary that replaceFileIfCurrentWith would write is written now
  // and its write-back begun (sync_file_range); committing it flushes it
  // (fsync), checks and renames as replaceFileIfCurrentWith does.
  [[nodiscard]] int prepareReplacementWith(const std::string& path,
                                           const ContentWriter& writeContents,
                                           std::unique_ptr<PreparedReplacement>* prepared) override;
  [[nodiscard]] int replaceOwnFile(const std::string& path, std::string_view contents) override;
  RefusedLink refusedLinkOn(const std::string& path) override;
  // Each directory is looked through once.
  void removeStaleTemporaries(const std::vector<std::string>& paths) override;
  // In the directory "<list>.pending" beside the file that listPath's links
  // lead to (pending_entries.h), named by the time this file system was
  // made: the run's start.
  [[nodiscard]] int leavePendingEntry(const std::string& listPath, std::string_view file) override;
  std::vector<PendingEntry> pendingEntries(const std::string& listPath) override;
  // Waits briefly for the log's lock; without it the line still goes to the
  // end in one write, but no end-of-file mark is dropped.
  [[nodiscard]] int appendLogLine(const std::string& path, std::string_view line) override;
  // The lock is an fcntl write lock on byte 0 of the lock file: the file
  // that path's symbolic links lead to, with ".lock" added, created beside
  // it (0666 less the umask) and never deleted; a program that
  // locks the whole file keeps the nodes out too. The wait also ends, with
  // nullptr, on SIGTERM, SIGINT or SIGHUP.
  ListTurn lockList(const std::string& path, std::chrono::milliseconds limit) override;

 private:
  std::chrono::milliseconds commitLockLimit_;
  const std::chrono::nanoseconds startedAt_ = std::chrono::system_clock::now().time_since_epoch();
};

}  // namespace callroll
