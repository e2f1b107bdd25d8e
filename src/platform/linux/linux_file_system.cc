// Files on Linux.
//
// System calls: open, read, pread, write, sync_file_range (a prepared
// replacement's write-back begun), fsync, close; lstat and readlink
// (symbolic_links.h), stat, fstat and faccessat to follow symbolic links and
// look at the file; fchmod,
// rename and unlink for the atomic replacement; ftruncate for the log's
// end-of-file mark; fcntl record locks (record_lock.h): F_SETLK for the
// log, F_OFD_SETLK (open-file-description locks, which two descriptors of
// one process do not share) for the list.
//
// The list's lock file (list_lock.h) carries the list lock, held from
// reading the list to writing it. The commit lock, held only while a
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
// Left out: fsync of the directory after a rename (a crash may bring the old
// bulletin back, which is whole), and keeping the owner of a replaced file
// (it becomes the runner's).

#include "platform/linux/linux_file_system.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "core/run_failure.h"
#include "core/text_lines.h"
#include "platform/linux/errno_mapping.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/list_lock.h"
#include "platform/linux/record_lock.h"
#include "platform/linux/signals.h"
#include "platform/linux/symbolic_links.h"
#include "platform/linux/temporary_files.h"

namespace callroll {
namespace {

constexpr std::chrono::milliseconds kLogLockLimit{2000};
// A commit lock is held for a check and a rename; only a node stopped in
// between holds it longer, and nobody may commit over that version until it
// goes on. The wait is bounded all the same, short of the minute after which
// boards give up on a door (the list lock's wait may come first); a node
// told to end waits only what a running holder needs at most. A run that
// cannot have it fails its write rather than risk a newer list.
constexpr std::chrono::milliseconds kCommitLockLimit{20000};
constexpr std::chrono::milliseconds kCommitLockGrace{250};
// In the file that a commit replaces: byte 0 is its writer's mark while it
// was a temporary (temporary_files.h), byte 1 its commit lock.
constexpr off_t kCommitLockByte = 1;
constexpr int kTemporaryNameTries = 100;
// Writes of this size cost least here: bench/minimal_door.c was timed with
// buffers from 4 KiB to whole files (docs/performance.md).
constexpr std::size_t kWriteBufferSize = 64 * 1024;
// What replace answers when the precondition found a newer version; no errno is negative.
constexpr int kNewerInPlace = -1;

// Hands the bytes on to a file in writes of one buffer's size; after the
// first write that fails, the rest is dropped and the failure kept.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd) : ByteSink(buffer_, sizeof buffer_), fd_(fd) {}
  int error() const { return error_; }

 private:
  void drain(std::string_view bytes) override {
    if (error_ == 0) error_ = writeAll(fd_, bytes);
  }

  int fd_;
  int error_ = 0;
  char buffer_[kWriteBufferSize];
};

// 0, or the errno of the write that failed (ENOMEM when the content could
// not be made).
[[nodiscard]] int writeContents(int fd, const ContentWriter& writer) {
  FileSink sink(fd);
  try {
    writer(sink);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  sink.flush();
  return sink.error();
}

[[nodiscard]] int syncFile(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// The list's waits give way to a hang-up as well as to the signals that end
// the run: a run that goes on without the lock loses nothing.
bool toldToEndOrHungUp() { return terminationRequested() || hangUpReceived(); }

// The lock file of the list kept at path. The locks belong to the file that
// is replaced, so it lies beside the file that the path's links lead to (or
// will be made at): nodes that name one list by different paths, through
// links or not, lock the same file.
std::string lockFileOf(const std::string& listPath) {
  LinkTarget target;
  return (followLinks(listPath, &target) == 0 ? target.path : listPath) + ".lock";
}

// One version of a file, or its absence.
class LinuxFileVersion : public FileVersion {
 public:
  LinuxFileVersion() = default;  // the file was missing
  LinuxFileVersion(FileDescriptor file, const struct stat& status)
      : file_(std::move(file)), status_(status), exists_(true) {}

  int fd() const { return file_.get(); }
  bool exists() const { return exists_; }
  const struct stat& status() const { return status_; }
  bool sameAs(const LinuxFileVersion& other) const {
    if (!exists_ || !other.exists_) return exists_ == other.exists_;
    const struct stat& a = status_;
    const struct stat& b = other.status_;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
  }

 private:
  FileDescriptor file_;
  struct stat status_ {};
  bool exists_ = false;
};

// Opens path for reading without blocking (a FIFO without a writer must not
// hold the open) and takes its version. 0, or the errno; on ENOENT and
// ENOTDIR *version is the absence all the same.
[[nodiscard]] int openVersion(const std::string& path, std::unique_ptr<LinuxFileVersion>* version) {
  FileDescriptor file(openDescriptor(path, O_RDONLY | O_NONBLOCK));
  if (!file.valid()) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) *version = std::make_unique<LinuxFileVersion>();
    return error;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return errno;
  *version = std::make_unique<LinuxFileVersion>(std::move(file), status);
  return 0;
}

// The blocking writes that follow an open without blocking.
[[nodiscard]] int clearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

// What a checked replacement must still find in place before it commits.
struct Precondition {
  const std::string& watchedPath;
  const LinuxFileVersion& expected;
  // The file replaced is the watched one (a list replacing itself), not
  // another written from it.
  bool replacesWatched;
};

// 0 when the version of the watched path is still the one expected,
// kNewerInPlace when it is not, or the errno that kept it from being seen.
// The file in place needs no opening: the expected version holds its own
// file open, so no other file can show its device and inode meanwhile.
[[nodiscard]] int checkCurrent(const Precondition& precondition) {
  struct stat status {};
  if (::stat(precondition.watchedPath.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    return precondition.expected.sameAs(LinuxFileVersion()) ? 0 : kNewerInPlace;
  }
  const LinuxFileVersion current(FileDescriptor(), status);
  return precondition.expected.sameAs(current) ? 0 : kNewerInPlace;
}

// The commit lock of the version expected: a write lock on byte 1 of that
// version's own file, held while it is checked to be still in place and the
// new file is renamed over it (or written into it). Every node that would
// replace one version takes the same lock, and a node that read any other
// version finds its check fail, so no two commits over one version pass
// their checks together. The lock being on the file that is replaced, no
// program that locks the list's lock file, and no stall of a node holding
// the list lock, holds a commit up; a node stopped between its check and its
// rename holds up the commits over that version until it goes on, and then
// commits nothing older than it checked. 0 once held, kNewerInPlace, or the
// errno (EAGAIN when the lock could not be had in time).
[[nodiscard]] int lockVersionForCommit(const Precondition& precondition, FileDescriptor* file) {
  // Opened by its path and compared, so that no other file's lock is taken;
  // a newer file in place fails the check at once.
  *file = openDescriptor(precondition.watchedPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (!file->valid()) return errno == ENOENT ? kNewerInPlace : errno;
  struct stat status {};
  if (::fstat(file->get(), &status) != 0) return errno;
  if (!precondition.expected.sameAs(LinuxFileVersion(FileDescriptor(), status))) {
    return kNewerInPlace;
  }
  if (!lockWithin(file->get(), F_OFD_SETLK, writeLockOn(kCommitLockByte, 1), kCommitLockLimit,
                  {toldToEndOrHungUp, kCommitLockGrace})) {
    return EAGAIN;
  }
  return 0;
}

// Runs commit (the rename, or a write in place) once the precondition
// holds, the check and the commit under the expected version's commit lock;
// without a precondition at once. 0, kNewerInPlace or an errno.
template <typename Commit>
[[nodiscard]] int commitChecked(const Precondition* precondition, Commit commit) {
  if (precondition == nullptr) return commit();
  FileDescriptor locked;  // closing it gives the commit lock back
  if (precondition->expected.exists()) {
    if (int outcome = lockVersionForCommit(*precondition, &locked)) return outcome;
  }
  if (int outcome = checkCurrent(*precondition)) return outcome;
  return commit();
}

// Devices and FIFOs take the bytes where they are: there is no file to swap.
// O_NONBLOCK keeps the open from waiting for a FIFO's reader forever.
[[nodiscard]] int writeInPlace(const std::string& path, const ContentWriter& contents) {
  FileDescriptor file(openDescriptor(path, O_WRONLY | O_NONBLOCK));
  if (!file.valid()) return errno;
  if (int error = clearNonBlocking(file.get())) return error;
  if (int error = writeContents(file.get(), contents)) return error;
  return file.close();
}

// Renames from to to unless a file is there by then: 0, kNewerInPlace or an
// errno. A file system that cannot refuse in one step is renamed over as is.
[[nodiscard]] int renameIfNoFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return kNewerInPlace;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// 0, or the errno that kept a locked temporary from being made beside
// target; *name, *file and *status then name it, hold it open and describe it.
[[nodiscard]] int createTemporary(const std::string& target, std::string* name,
                                  FileDescriptor* file, struct stat* status) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    *name = temporaryNameBeside(target);
    *file = openDescriptor(*name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file->valid() && errno == EEXIST) continue;
    if (!file->valid()) return errno;
    // A removal of stale temporaries that met the name before the lock was
    // taken has it, or has unlinked it: that one is given up.
    if (lockAsUnderWay(file->get()) && ::fstat(file->get(), status) == 0 && status->st_nlink > 0) {
      return 0;
    }
    (void)file->close();
  }
  return EEXIST;
}

// Fills the open temporary file, whose mode is now created.
[[nodiscard]] int writeTemporary(FileDescriptor& file, mode_t created, const LinkTarget& target,
                                 const ContentWriter& contents) {
  const mode_t kept = target.status.st_mode & 07777;
  if (target.exists && (created & 07777) != kept && ::fchmod(file.get(), kept) != 0) return errno;
  return writeContents(file.get(), contents);
}

// Puts the filled temporary in place: its bytes on the disk, then renamed
// over the target once the precondition holds. 0, kNewerInPlace or the
// errno that left the old file in place, the temporary then removed. With a
// precondition, *written becomes the version put in place.
[[nodiscard]] int commitTemporary(const std::string& temporary, FileDescriptor& file,
                                  const LinkTarget& target, const Precondition* precondition,
                                  std::unique_ptr<LinuxFileVersion>* written) {
  // The descriptor stays open, holding the temporary's lock and, after the
  // rename, the new version. A failure that a close would report (NFS
  // writes back at the close) the fsync has reported already.
  struct stat status {};
  int error = syncFile(file.get());
  if (error == 0 && ::fstat(file.get(), &status) != 0) error = errno;
  if (error == 0) {
    // A list put in where there was none has no version to take a commit
    // lock on: the rename itself refuses a file that another node made first.
    const bool firstList = precondition != nullptr && precondition->replacesWatched &&
                           !precondition->expected.exists();
    error = commitChecked(precondition, [&] {
      if (firstList) return renameIfNoFile(temporary, target.path);
      return ::rename(temporary.c_str(), target.path.c_str()) == 0 ? 0 : errno;
    });
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (precondition != nullptr) {
    *written = std::make_unique<LinuxFileVersion>(std::move(file), status);
  }
  return 0;
}

// 0, kNewerInPlace or the errno that left the old file in place. With a
// precondition, *written becomes the version put in place.
[[nodiscard]] int replaceRegularFile(const LinkTarget& target, const ContentWriter& contents,
                                     const Precondition* precondition,
                                     std::unique_ptr<LinuxFileVersion>* written) {
  std::string temporary;
  FileDescriptor file;
  struct stat status {};
  if (int error = createTemporary(target.path, &temporary, &file, &status)) return error;
  if (int error = writeTemporary(file, status.st_mode, target, contents)) {
    ::unlink(temporary.c_str());
    return error;
  }
  return commitTemporary(temporary, file, target, precondition, written);
}

// Writes a device or FIFO in place once the precondition holds; its version
// afterwards is the one the device has.
[[nodiscard]] int writeInPlaceChecked(const std::string& path, const ContentWriter& contents,
                                      const Precondition* precondition,
                                      std::unique_ptr<LinuxFileVersion>* written) {
  const int error = commitChecked(precondition, [&] { return writeInPlace(path, contents); });
  if (error != 0 || precondition == nullptr) return error;
  return openVersion(path, written);
}

// The file that a replacement of path writes, its links followed: 0 when it
// may be written (or made), else the errno that keeps it as it is, which is
// the file *failedPath's.
[[nodiscard]] int writableTarget(const std::string& path, LinkTarget* target,
                                 std::string* failedPath) {
  *failedPath = path;
  if (int error = followLinks(path, target)) return error;
  *failedPath = target->path;
  if (!target->exists) return 0;
  if ((target->status.st_mode & 0222) == 0) return EACCES;  // read-only, for root too
  // The rename needs only the directory's permission; the file's own must
  // allow writing too, or another user's bulletin could be replaced.
  if (::faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (S_ISDIR(target->status.st_mode)) return EISDIR;
  return 0;
}

bool writtenInPlace(const LinkTarget& target) {
  return target.exists && !S_ISREG(target.status.st_mode);
}

// 0, kNewerInPlace or the errno that left the old file in place; a failure
// is the file *failedPath's.
[[nodiscard]] int replace(const std::string& path, const ContentWriter& contents,
                          const Precondition* precondition,
                          std::unique_ptr<LinuxFileVersion>* written, std::string* failedPath) {
  LinkTarget target;
  if (int error = writableTarget(path, &target, failedPath)) return error;
  if (writtenInPlace(target)) {
    return writeInPlaceChecked(target.path, contents, precondition, written);
  }
  return replaceRegularFile(target, contents, precondition, written);
}

// What a checked replacement answers for the outcome error of putting
// *version in place over the file failedPath.
[[nodiscard]] int checkedAnswer(int error, const std::string& failedPath,
                                std::unique_ptr<LinuxFileVersion> version,
                                std::unique_ptr<FileVersion>* written) {
  if (error == kNewerInPlace) return kOk;
  if (error != 0) return failureNumberForErrno(error, failedPath, FileAccess::Write);
  *written = std::move(version);
  return kOk;
}

// The precondition of a checked replacement of path.
Precondition preconditionOf(const std::string& path, const std::string& watchedPath,
                            const FileVersion& expected) {
  return {watchedPath, static_cast<const LinuxFileVersion&>(expected), path == watchedPath};
}

// A regular file's replacement whose temporary is filled, and its writing
// back begun, well before it is put in place. Until then the temporary's
// lock marks it as under way, so no sweep takes it; dropped, it is removed,
// and a killed run's is left to the sweep like any other.
class LinuxPreparedReplacement final : public PreparedReplacement {
 public:
  LinuxPreparedReplacement(std::string path, LinkTarget target)
      : path_(std::move(path)), target_(std::move(target)) {}
  ~LinuxPreparedReplacement() override {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  LinuxPreparedReplacement(const LinuxPreparedReplacement&) = delete;
  LinuxPreparedReplacement& operator=(const LinuxPreparedReplacement&) = delete;

  // 0, or the errno that kept the temporary from being filled.
  [[nodiscard]] int prepare(const ContentWriter& contents) {
    struct stat status {};
    if (int error = createTemporary(target_.path, &temporary_, &file_, &status)) {
      temporary_.clear();
      return error;
    }
    if (int error = writeTemporary(file_, status.st_mode, target_, contents)) return error;
    // Only begun: the fsync before the rename waits for it and reports any
    // failure, so what this answers does not matter.
    (void)::sync_file_range(file_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
  }

  int commitIfCurrent(const std::string& watchedPath, const FileVersion& expected,
                      std::unique_ptr<FileVersion>* written) override {
    written->reset();
    if (temporary_.empty()) return kIllegalFunctionCall;  // committed already
    if (!isUsablePath(watchedPath)) return kBadFileName;
    try {
      const Precondition precondition = preconditionOf(path_, watchedPath, expected);
      std::unique_ptr<LinuxFileVersion> version;
      const int error = commitTemporary(temporary_, file_, target_, &precondition, &version);
      temporary_.clear();  // renamed, or removed by the failure
      return checkedAnswer(error, target_.path, std::move(version), written);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  }

 private:
  std::string path_;  // as the run named it
  LinkTarget target_;
  std::string temporary_;  // empty once renamed or removed
  FileDescriptor file_;
};

// Under the log's lock: cuts the log at its first end-of-file mark in the
// last 128 bytes, so the next line is written over it.
[[nodiscard]] int dropFromEndOfFileMark(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  const off_t tailStart = std::max<off_t>(0, status.st_size - 128);
  std::string tail(static_cast<std::size_t>(status.st_size - tailStart), '\0');
  std::size_t got = 0;
  while (got < tail.size()) {
    const ssize_t n =
        ::pread(fd, tail.data() + got, tail.size() - got, tailStart + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  tail.resize(got);
  const off_t cut = tailStart + static_cast<off_t>(appendOffset(tail));
  if (cut < status.st_size && ::ftruncate(fd, cut) != 0) return errno;
  return 0;
}

[[nodiscard]] int appendLine(const std::string& path, std::string_view line) {
  FileDescriptor log(openDescriptor(path, O_RDWR | O_CREAT | O_APPEND, 0666));
  if (!log.valid()) return errno;
  if (lockWithin(log.get(), F_SETLK, writeLockOn(0, 0), kLogLockLimit, {terminationRequested})) {
    if (int error = dropFromEndOfFileMark(log.get())) return error;
  }
  if (int error = writeAll(log.get(), line)) return error;
  return log.close();  // also releases the lock
}

// Held while its lock file is open.
class ListLock : public FileLock {
 public:
  explicit ListLock(FileDescriptor file) : file_(std::move(file)) {}

 private:
  FileDescriptor file_;  // closing it releases the lock
};

// Reads the file open at fd without blocking, whose fstat is status (a
// zeroed one when unknown). A FIFO, terminal or device that has not ended
// within the read's time limit fails as a file that cannot be read (57):
// every input is whole or nothing, since a cut configuration or drop file
// could change who is listed or hidden, and a cut colour bulletin would
// pass for a short list and lose the rest.
[[nodiscard]] int readOpenFile(const std::string& path, int fd, const struct stat& status,
                               std::size_t limit, std::string* contents) {
  std::string bytes;
  if (int error = readAll(fd, status, limit, &bytes)) {
    return failureNumberForErrno(error, path, FileAccess::Read);
  }
  *contents = std::move(bytes);
  return kOk;
}

}  // namespace

int LinuxFileSystem::readFile(const std::string& path, std::size_t limit, std::string* contents) {
  contents->clear();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    // O_NONBLOCK: a FIFO without a writer then reads as empty instead of
    // holding the run, and one whose writer is silent times out.
    FileDescriptor file(openDescriptor(path, O_RDONLY | O_NONBLOCK));
    if (!file.valid()) return failureNumberForErrno(errno, path, FileAccess::Read);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) status = {};
    return readOpenFile(path, file.get(), status, limit, contents);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::readFileVersion(const std::string& path, std::size_t limit,
                                     std::string* contents, std::unique_ptr<FileVersion>* version) {
  contents->clear();
  version->reset();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    std::unique_ptr<LinuxFileVersion> read;
    if (int error = openVersion(path, &read)) {
      const int failure = failureNumberForErrno(error, path, FileAccess::Read);
      if (failure == kFileNotFound || failure == kPathNotFound) *version = std::move(read);
      return failure;
    }
    if (int failure = readOpenFile(path, read->fd(), read->status(), limit, contents)) {
      return failure;
    }
    *version = std::move(read);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceFileWith(const std::string& path, const ContentWriter& contents) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    std::string failedPath;
    const int error = replace(path, contents, nullptr, nullptr, &failedPath);
    return error == 0 ? kOk : failureNumberForErrno(error, failedPath, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceFileIfCurrentWith(const std::string& path,
                                              const ContentWriter& contents,
                                              const std::string& watchedPath,
                                              const FileVersion& expected,
                                              std::unique_ptr<FileVersion>* written) {
  written->reset();
  if (!isUsablePath(path) || !isUsablePath(watchedPath)) return kBadFileName;
  try {
    const Precondition precondition = preconditionOf(path, watchedPath, expected);
    std::unique_ptr<LinuxFileVersion> version;
    std::string failedPath;
    const int error = replace(path, contents, &precondition, &version, &failedPath);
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
    LinkTarget target;
    std::string failedPath;
    if (int error = writableTarget(path, &target, &failedPath)) {
      return failureNumberForErrno(error, failedPath, FileAccess::Write);
    }
    if (writtenInPlace(target)) return kOk;
    auto replacement = std::make_unique<LinuxPreparedReplacement>(path, target);
    if (int error = replacement->prepare(contents)) {
      return failureNumberForErrno(error, target.path, FileAccess::Write);
    }
    *prepared = std::move(replacement);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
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

int LinuxFileSystem::appendLogLine(const std::string& path, std::string_view line) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    const int error = appendLine(path, line);
    return error == 0 ? kOk : failureNumberForErrno(error, path, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

std::unique_ptr<FileLock> LinuxFileSystem::lockList(const std::string& path,
                                                    std::chrono::milliseconds limit) {
  if (!isUsablePath(path)) return nullptr;
  try {
    FileDescriptor file = openDescriptor(lockFileOf(path), O_RDWR | O_CREAT, 0666);
    if (!file.valid() || !takeListLockInTurn(file.get(), limit, {toldToEndOrHungUp})) {
      return nullptr;
    }
    return std::make_unique<ListLock>(std::move(file));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace callroll
