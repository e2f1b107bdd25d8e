// Files on Linux.
//
// Whether two paths name one file is file_identity.h's.
//
// System calls: open, read, pread, write, sync_file_range (a prepared
// replacement's write-back begun), fsync, close; lstat and readlink
// (symbolic_links.h), stat, fstat and faccessat to follow symbolic links and
// look at the file; geteuid to name a fallback lock file; fchmod,
// fchown, rename and unlink for the atomic replacement; ftruncate for the log's
// end-of-file mark; fcntl record locks (record_lock.h): F_SETLK for the
// log, F_OFD_SETLK (open-file-description locks, which two descriptors of
// one process do not share) for the list.
//
// The list's lock file (list_lock_file.h; where it cannot be used, one of
// this user's own beside it) carries the list lock in the queue's order
// (list_lock.h), held from reading the list to writing it. The commit lock, held only while a
// checked replacement compares the version in place with the one it expects
// and renames, is on the expected version's own file. A version is the file's
// device, inode, size and modification time, with the file kept open so
// that its inode number cannot pass to a newer file meanwhile.
// Every call that the signals can interrupt is retried on EINTR, but a read
// or write once the process is told to end, and every write loops over short
// writes. Files are opened and read without blocking, so a FIFO with no
// writer reads as empty, and a read that has to wait for its bytes waits
// in ppoll for two seconds at most in all (file_descriptor.h).
//
// Each concern has its file: reading by path, again after ESTALE
// (file_reading.h), versions
// (file_version.h), the checked commit under the commit lock
// (checked_commit.h), the replacement through a temporary
// (file_replacement.h), writes in place on devices and FIFOs
// (in_place_write.h), the log's append with its end-of-file mark
// (log_append.h), the list lock's file (list_lock_file.h) and its queue
// (list_lock.h). This file meets the
// interface: it refuses unusable paths, takes memory running out and turns
// errno into failure numbers.
//
// A bulletin's symbolic links, and those of its directories, are followed
// only where they belong to the runner or to root (symbolic_links.h); the
// program's own files beside it are never reached through a link.
//
// Left out: fsync of the directory after a rename (a crash may bring the old
// bulletin back, which is whole).

#include "platform/linux/storage/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/run_failure.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/storage/checked_commit.h"
#include "platform/linux/storage/errno_mapping.h"
#include "platform/linux/storage/file_identity.h"
#include "platform/linux/storage/file_reading.h"
#include "platform/linux/storage/file_replacement.h"
#include "platform/linux/storage/file_version.h"
#include "platform/linux/storage/list_lock.h"
#include "platform/linux/storage/list_lock_file.h"
#include "platform/linux/storage/log_append.h"
#include "platform/linux/storage/pending_entries.h"
#include "platform/linux/storage/prepared_replacement.h"
#include "platform/linux/storage/symbolic_links.h"
#include "platform/linux/storage/temporary_files.h"

namespace callroll {
namespace {

// The file that path's links lead to, in *target: 0, or the errno that kept
// them from being followed (a link that another user made among them).
// Nothing of the list's own is made or locked where that file is not known:
// beside path itself it could lie behind that refused link.
[[nodiscard]] int listTargetOf(const std::string& path, std::string* target) {
  LinkTarget followed;
  const int error = followLinks(path, &followed);
  *target = std::move(followed.path);
  return error;
}

}  // namespace

std::string LinuxFileSystem::fileIdentity(const std::string& path) {
  return callroll::fileIdentity(path);
}

std::string LinuxFileSystem::listLockFile(const std::string& listPath) {
  return lockFileOf(listPath);
}

int LinuxFileSystem::readFile(const std::string& path, std::size_t limit, std::string* contents) {
  contents->clear();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    const int error = readPath(path, limit, contents);
    return error == 0 ? kOk : failureNumberForErrno(error, path, FileAccess::Read);
  } catch (const std::bad_alloc&) {
    contents->clear();
    return kOutOfMemory;
  }
}

int LinuxFileSystem::readFileVersion(const std::string& path, std::size_t limit,
                                     std::string* contents, std::unique_ptr<FileVersion>* version) {
  contents->clear();
  version->reset();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    // Only trusted links are followed; the open does not follow one put at
    // the name since.
    LinkTarget target;
    RefusedLink untrusted;
    if (followLinks(path, &target, &untrusted) == EACCES && !untrusted.path.empty()) {
      return kPathFileAccessError;
    }
    std::unique_ptr<LinuxFileVersion> read;
    const int error =
        readPathVersion(target.path.empty() ? path : target.path, limit, contents, &read);
    if (error == 0) {
      *version = std::move(read);
      return kOk;
    }
    const int failure = failureNumberForErrno(error, path, FileAccess::Read);
    if (failure == kFileNotFound || failure == kPathNotFound) *version = std::move(read);
    return failure;
  } catch (const std::bad_alloc&) {
    contents->clear();
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceFileWith(const std::string& path, const ContentWriter& contents) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    std::string failedPath;
    const int error = replaceFileAt(path, contents, nullptr, nullptr, &failedPath);
    return error == 0 ? kOk : failureNumberForErrno(error, failedPath, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceFileIfCurrentWith(const std::string& path,
                                              const ContentWriter& contents,
                                              const std::string& watchedPath,
                                              const FileVersion& expected,
                                              const std::vector<std::string>& takenIn,
                                              std::unique_ptr<FileVersion>* written) {
  written->reset();
  if (!isUsablePath(path) || !isUsablePath(watchedPath)) return kBadFileName;
  try {
    const Precondition precondition =
        preconditionOf(path, watchedPath, expected, takenIn, commitLockLimit_);
    std::unique_ptr<LinuxFileVersion> version;
    std::string failedPath;
    const int error = replaceFileAt(path, contents, &precondition, &version, &failedPath);
    return checkedAnswer(error, failedPath, std::move(version), written);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::prepareReplacementWith(const std::string& path, const ContentWriter& contents,
                                            std::unique_ptr<PreparedReplacement>* prepared) {
  prepared->reset();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    return prepareReplacementAt(path, contents, commitLockLimit_, prepared);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceOwnFile(const std::string& path, std::string_view contents) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    std::string failedPath;
    const int error = replaceOwnFileAt(
        path, [contents](ByteSink& sink) { sink.append(contents); }, &failedPath);
    return error == 0 ? kOk : failureNumberForErrno(error, failedPath, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

RefusedLink LinuxFileSystem::refusedLinkOn(const std::string& path) {
  try {
    LinkTarget target;
    RefusedLink untrusted;
    if (isUsablePath(path)) (void)followLinks(path, &target, &untrusted);
    return untrusted;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void LinuxFileSystem::removeStaleTemporaries(const std::vector<std::string>& paths) {
  try {
    std::vector<std::string> targets;
    for (const std::string& path : paths) {
      LinkTarget target;
      if (isUsablePath(path) && followLinks(path, &target) == 0) targets.push_back(target.path);
    }
    removeStaleTemporariesBeside(targets);
  } catch (const std::bad_alloc&) {
  }
}

int LinuxFileSystem::leavePendingEntry(const std::string& listPath, std::string_view file) {
  if (!isUsablePath(listPath)) return kBadFileName;
  try {
    std::string target;
    if (int error = listTargetOf(listPath, &target)) {
      return failureNumberForErrno(error, listPath, FileAccess::Write);
    }
    const int error = leavePendingEntryBeside(target, file, startedAt_);
    return error == 0 ? kOk
                      : failureNumberForErrno(error, pendingDirectoryOf(target), FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

std::vector<PendingEntry> LinuxFileSystem::pendingEntries(const std::string& listPath) {
  try {
    std::string target;
    if (isUsablePath(listPath) && listTargetOf(listPath, &target) == 0) {
      return pendingEntriesBeside(target);
    }
  } catch (const std::bad_alloc&) {
  }
  return {};
}

int LinuxFileSystem::appendLogLine(const std::string& path, std::string_view line) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    const int error = appendToLog(path, line);
    return error == 0 ? kOk : failureNumberForErrno(error, path, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

ListTurn LinuxFileSystem::lockList(const std::string& path, std::chrono::milliseconds limit) {
  ListTurn turn;
  std::string target;
  if (!isUsablePath(path)) return turn;
  try {
    if (listTargetOf(path, &target) != 0) return turn;
    const std::string lockFile = lockFileBeside(target);
    OpenedLockFile opened = openLockFile(lockFile);
    if (opened.unusable != kOk) {
      // Told once, by the run that makes the fallback: a note on every call
      // of a busy board would fill the log while nothing is lost, and
      // --check names the file and its fix meanwhile.
      const std::string fallback = fallbackLockFileOf(lockFile, ::geteuid());
      struct stat status {};
      if (::lstat(fallback.c_str(), &status) != 0) turn.lockFileFailure = opened.unusable;
      opened = openLockFile(fallback);
    }
    if (opened.file.valid() && takeListLockInTurn(opened.file.get(), limit, {toldToEndOrHungUp})) {
      turn.lock = std::make_unique<ListLock>(std::move(opened.file));
    } else {
      turn.givenWay = toldToEndOrHungUp();
    }
  } catch (const std::bad_alloc&) {
  }
  return turn;
}

}  // namespace callroll
