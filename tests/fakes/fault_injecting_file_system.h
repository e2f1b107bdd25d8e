#pragma once

// A file system that forwards every operation to the one it wraps, the
// in-memory fake or the Linux one, and makes chosen operations fail as a
// disk, a file server or another node would: by name (the failure an
// operation on one path answers), and by a countdown that fails the n-th
// file operation, so that a test can sweep over every point of a run where
// a file can fail, on either file system.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace callroll::testkit {

class FaultInjectingFileSystem : public FileSystem {
 public:
  // wrapped must outlive this file system and what it hands out.
  explicit FaultInjectingFileSystem(FileSystem& wrapped) : wrapped_(wrapped) {}

  [[nodiscard]] int readFile(const std::string& path, std::size_t limit,
                             std::string* contents) override;
  // A read that fails with 53 or 76 still gives the version in place, as a
  // missing file has one, so that the list started over after it goes in.
  std::string fileIdentity(const std::string& path) override;
  std::string listLockFile(const std::string& listPath) override;
  [[nodiscard]] int readFileVersion(const std::string& path, std::size_t limit,
                                    std::string* contents,
                                    std::unique_ptr<FileVersion>* version) override;
  [[nodiscard]] int replaceFileWith(const std::string& path,
                                    const ContentWriter& writeContents) override;
  [[nodiscard]] int replaceFileIfCurrentWith(const std::string& path,
                                             const ContentWriter& writeContents,
                                             const std::string& watchedPath,
                                             const FileVersion& expected,
                                             const std::vector<std::string>& takenIn,
                                             std::unique_ptr<FileVersion>* written) override;
  // The commit of what it prepares is a file operation of its own, failed
  // as a replacement of the same path is.
  [[nodiscard]] int prepareReplacementWith(const std::string& path,
                                           const ContentWriter& writeContents,
                                           std::unique_ptr<PreparedReplacement>* prepared) override;
  [[nodiscard]] int replaceOwnFile(const std::string& path, std::string_view contents) override;
  RefusedLink refusedLinkOn(const std::string& path) override;
  void removeStaleTemporaries(const std::vector<std::string>& paths) override;
  [[nodiscard]] int leavePendingEntry(const std::string& listPath, std::string_view file) override;
  std::vector<PendingEntry> pendingEntries(const std::string& listPath) override;
  [[nodiscard]] int appendLogLine(const std::string& path, std::string_view line) override;
  ListTurn lockList(const std::string& path, std::chrono::milliseconds limit) override;

  // Named failures: the failure number an operation on that path answers.
  // replaceFailures holds for every replacement of the path, checked,
  // prepared, of an own file or none of these, and for the commit of one
  // prepared; pendingFailures
  // for an entry left pending beside the list at the path.
  std::map<std::string, int> readFailures;
  std::map<std::string, int> replaceFailures;
  std::map<std::string, int> appendFailures;
  std::map<std::string, int> pendingFailures;
  // False: no list lock is had, as while another node holds it past the
  // wait. True: the wait gives way, as when the process is told to end
  // while it waits. Neither reaches the wrapped file system.
  bool lockAvailable = true;
  bool lockGivesWay = false;
  // Countdown: the n-th file operation (1-based) answers countdownFailure;
  // countdownFired tells whether the run got that far. The list lock, the
  // sweep of stale temporaries, the look at the pending entries and the
  // questions of a refused link, of where paths lead and of the lock file's
  // name are not file operations here: they answer no failure.
  int failOperation = 0;
  int countdownFailure = 57;
  bool countdownFired = false;
  // The file operations in order, failed ones too: "read PATH", "replace
  // PATH", "replace own PATH", "keep PATH" (a checked replacement that found a newer version,
  // or an entry to take in gone, and wrote nothing), "prepare PATH" (its
  // commit is "replace PATH" or "keep PATH"), "pend LISTPATH", "append
  // PATH"; and "drop PATH" for a prepared replacement dropped uncommitted.
  std::vector<std::string> operations;

 private:
  class Prepared;

  // Counts a file operation, recorded as operation: kOk, or the failure
  // the countdown or named (in failures, for path) gives it.
  int injected(const std::string& operation, const std::map<std::string, int>& failures,
               const std::string& path);

  FileSystem& wrapped_;
  int operationCount_ = 0;
};

}  // namespace callroll::testkit
