#pragma once

// The program's files: the configuration, the drop file, the two bulletins
// and the error log. Abstract so that the run can be tested against an
// in-memory store with injected failures. Every operation answers kOk or a
// failure number (core/run_failure.h); none throws.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_sink.h"
#include "core/run_failure.h"
#include "platform/file_reader.h"
#include "platform/refused_link.h"

namespace callroll {

// Appends a file's new content to the sink it is given. It may throw
// std::bad_alloc, and nothing else.
using ContentWriter = std::function<void(ByteSink&)>;

// Held while other nodes must keep out; released when destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// One version of a file as this run read or wrote it; a file that was
// missing has a version too. While it lives, the file system that made it
// can tell whether it is still the version in place: another node's
// replacement, or an edit in place, makes a newer one.
class FileVersion {
 public:
  virtual ~FileVersion() = default;
};

// A replacement whose content is written ahead, on its way to the disk
// while the run does other work, and put in place later. Dropped before it
// is put in place, it leaves nothing behind.
class PreparedReplacement {
 public:
  virtual ~PreparedReplacement() = default;
  // Puts the content in place as replaceFileIfCurrentWith would have, with
  // its answers; at most once.
  [[nodiscard]] virtual int commitIfCurrent(const std::string& watchedPath,
                                            const FileVersion& expected,
                                            std::unique_ptr<FileVersion>* written) = 0;
};

// A new caller's entry left beside the list by a run that could not put it
// in, as its file holds it.
struct PendingEntry {
  std::string name;  // what replaceFileIfCurrentWith's takenIn names it by
  std::string file;
};
inline constexpr std::size_t kMostPendingEntries = 1000;
inline constexpr std::size_t kPendingEntryReadLimit = 256;

// What a wait for the list lock came to.
struct ListTurn {
  std::unique_ptr<FileLock> lock;  // null: not held
  // The wait ended early because the process is told to end or hung up.
  bool givenWay = false;
  // kOk, or the failure that keeps the list's own lock file from being
  // used, told by the run that first takes its turns otherwise: the lock
  // held is then a fallback's, or none.
  int lockFileFailure = kOk;
};

class FileSystem : public FileReader {
 public:
  // Reads like readFile and sets *version to the version read, also when
  // the file or its directory is missing (53, 76). After any other failure
  // *version is null. The path's links are followed as a replacement's are.
  [[nodiscard]] virtual int readFileVersion(const std::string& path, std::size_t limit,
                                            std::string* contents,
                                            std::unique_ptr<FileVersion>* version) = 0;

  // Replaces the file at path with what writeContents appends, as one step:
  // other readers see the old file or the new one, never a part. The content
  // goes out as it is made and is never held whole. Creates the file when
  // missing; keeps an existing file's permission bits; replaces the target
  // of a symbolic link, not the link, but only a link that belongs to the
  // runner or to root, as are the links of the path's directories: at any
  // other the replacement fails with 75 and nothing is written. On failure
  // (std::bad_alloc from the writer is 7) the old file is left whole.
  [[nodiscard]] virtual int replaceFileWith(const std::string& path,
                                            const ContentWriter& writeContents) = 0;

  // replaceFileWith for contents already made.
  [[nodiscard]] int replaceFile(const std::string& path, std::string_view contents) {
    return replaceFileWith(path, [contents](ByteSink& sink) { sink.append(contents); });
  }

  // Replaces path as replaceFileWith does, but only while the version of
  // watchedPath in place is still expected (made by this file system for
  // watchedPath). Between nodes that use it on the same watchedPath, the
  // check and the replacement are one step. takenIn names pending entries
  // (PendingEntry::name) that the new content holds: each must still be
  // there for the replacement to go in, and once it stands they are removed
  // before any replacement can go over it, so that no two lists take in one
  // entry. Answers kOk with *written set to the version now at path; kOk
  // with *written null when a newer version of watchedPath was in place, or
  // an entry of takenIn was gone, and nothing was changed; or a failure
  // number, with the old file left whole.
  [[nodiscard]] virtual int replaceFileIfCurrentWith(const std::string& path,
                                                     const ContentWriter& writeContents,
                                                     const std::string& watchedPath,
                                                     const FileVersion& expected,
                                                     const std::vector<std::string>& takenIn,
                                                     std::unique_ptr<FileVersion>* written) = 0;

  // replaceFileIfCurrentWith for contents already made, taking in nothing.
  [[nodiscard]] int replaceFileIfCurrent(const std::string& path, std::string_view contents,
                                         const std::string& watchedPath,
                                         const FileVersion& expected,
                                         std::unique_ptr<FileVersion>* written) {
    return replaceFileIfCurrentWith(
        path, [contents](ByteSink& sink) { sink.append(contents); }, watchedPath, expected, {},
        written);
  }

  // Leaves file, a new caller's entry that could not go into the list at
  // listPath in time, beside the list for the next writer to take in: a
  // file of its own, there whole or not at all (an append to a shared file
  // is not one step on a network volume), named so that entries sort in the
  // order of their runs. kOk or a failure number.
  [[nodiscard]] virtual int leavePendingEntry(const std::string& listPath,
                                              std::string_view file) = 0;

  // The pending entries beside the list at listPath, oldest first: at most
  // kMostPendingEntries, each file's first kPendingEntryReadLimit bytes. A
  // list with none, or whose entries cannot be looked at, has none.
  virtual std::vector<PendingEntry> pendingEntries(const std::string& listPath) = 0;

  // The first half of a replaceFileIfCurrentWith of path: the content is
  // made and written beside the file, and its writing to the disk begun;
  // *prepared then puts it in place. kOk with *prepared null where nothing
  // can be written ahead (a device or FIFO takes its bytes only when
  // written); a failure number where the replacement would fail the same
  // way, with nothing left behind.
  [[nodiscard]] virtual int prepareReplacementWith(
      const std::string& path, const ContentWriter& writeContents,
      std::unique_ptr<PreparedReplacement>* prepared) = 0;

  // Replaces the program's own file at path as replaceFileWith does, but
  // never through a link: whatever stands at the name that is not a regular
  // file (a symbolic link, a FIFO, a device) is replaced by the new file,
  // never followed or written to. The links of its directories are followed
  // as a bulletin's are.
  [[nodiscard]] virtual int replaceOwnFile(const std::string& path, std::string_view contents) = 0;

  // The first link on path's way that reads and replacements of path do not
  // follow, which made them fail with 75; an empty path when there is none.
  virtual RefusedLink refusedLinkOn(const std::string& path) = 0;

  // Removes what replacements of the files at paths left behind when their
  // runs were killed half-way. A replacement still under way is left alone,
  // so this is safe at any time; nothing it meets is a failure.
  virtual void removeStaleTemporaries(const std::vector<std::string>& paths) = 0;

  // Adds one line (its CR LF included) to the error log at path, creating it
  // when missing, in one write: from the first end-of-file mark in the last
  // kEndOfFileMarkWindow bytes (core/text_lines.h) on (what follows the mark
  // is dropped), else at the end.
  [[nodiscard]] virtual int appendLogLine(const std::string& path, std::string_view line) = 0;

  // Takes the lock that serialises the nodes' updates of the list kept in the
  // file at path, waiting at most limit. Without it in time or at all the
  // caller goes on without it (its commits are checked all the same), or,
  // once the wait gave way because the process is told to end, leaves its
  // entry pending rather than commit over the holder's reading.
  virtual ListTurn lockList(const std::string& path, std::chrono::milliseconds limit) = 0;
};

}  // namespace callroll
