// Files on Linux.
//
// System calls: open, read, pread, write, fsync, close; lstat, readlink,
// fstat and faccessat to follow symbolic links and look at the file; fchmod,
// rename and unlink for the atomic replacement; ftruncate for the log's
// end-of-file mark; fcntl F_SETLK record locks, retried after
// clock_nanosleep pauses.
// Every call that the signals can interrupt is retried on EINTR, but a read
// or write once the process is told to end, and every write loops over short
// writes. Files are opened for reading without blocking, so a FIFO with no
// writer reads as empty.
//
// Left out: fsync of the directory after a rename (a crash may bring the old
// bulletin back, which is whole), keeping the owner of a replaced file (it
// becomes the runner's), and F_SETLKW, which cannot be given a time limit.

#include "platform/linux/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <utility>

#include "core/run_failure.h"
#include "core/text_lines.h"
#include "platform/linux/errno_mapping.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/signals.h"

namespace callroll {
namespace {

constexpr std::chrono::milliseconds kLogLockLimit{2000};
constexpr std::chrono::milliseconds kLockRetryPause{10};
constexpr int kMaxLinkHops = 40;  // the kernel's own limit
constexpr int kTemporaryNameTries = 100;

int syncFile(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

void pauseFor(std::chrono::nanoseconds length) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  const timespec pause{static_cast<time_t>(seconds.count()),
                       static_cast<long>((length - seconds).count())};
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);  // a signal only ends it early
}

// Takes a write lock on the whole file, trying again after short pauses
// while another process holds it, until limit has passed or the process is
// told to end. True when it is held.
bool lockWithin(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_SETLK, &request) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || terminationRequested()) return false;
    pauseFor(std::min<std::chrono::nanoseconds>(kLockRetryPause, deadline - now));
  }
}

// The path up to and including its last slash: the directory a relative
// name beside it is taken in.
std::string directoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that path names once its symbolic links are followed; it may not
// exist yet.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// 0, or the errno that stopped the links from being followed.
int followLinks(const std::string& path, Target* target) {
  target->path = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (::lstat(target->path.c_str(), &target->status) != 0) {
      if (errno != ENOENT) return errno;
      target->exists = false;
      return 0;
    }
    if (!S_ISLNK(target->status.st_mode)) {
      target->exists = true;
      return 0;
    }
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target->path.c_str(), link, sizeof link);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof link) return ENAMETOOLONG;
    const std::string linked(link, static_cast<std::size_t>(length));
    const bool absolute = !linked.empty() && linked.front() == '/';
    target->path = absolute ? linked : directoryPrefix(target->path) + linked;
  }
  return ELOOP;
}

// A name for a new file beside target that no one else uses: hidden, with
// the target's name cut short (so the temporary name stays within the
// directory's limit), this process and a counter.
std::string temporaryNameBeside(const std::string& target) {
  static unsigned counter = 0;
  const std::string prefix = directoryPrefix(target);
  const std::string name = target.substr(prefix.size(), 32);
  return prefix + "." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".tmp";
}

// Devices and FIFOs take the bytes where they are: there is no file to swap.
// O_NONBLOCK keeps the open from waiting for a FIFO's reader forever.
int writeInPlace(const std::string& path, std::string_view contents) {
  FileDescriptor file(openDescriptor(path, O_WRONLY | O_NONBLOCK));
  if (!file.valid()) return errno;
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (int error = writeAll(file.get(), contents)) return error;
  return file.close();
}

// Fills the open temporary file and puts it in target's place.
int completeReplacement(FileDescriptor& file, const std::string& temporary, const Target& target,
                        std::string_view contents) {
  if (target.exists && ::fchmod(file.get(), target.status.st_mode & 07777) != 0) return errno;
  if (int error = writeAll(file.get(), contents)) return error;
  if (int error = syncFile(file.get())) return error;
  if (int error = file.close()) return error;
  if (::rename(temporary.c_str(), target.path.c_str()) != 0) return errno;
  return 0;
}

// 0, or the errno that left the old file in place.
int replaceRegularFile(const Target& target, std::string_view contents) {
  std::string temporary;
  FileDescriptor file;
  for (int attempt = 0; !file.valid() && attempt < kTemporaryNameTries; ++attempt) {
    temporary = temporaryNameBeside(target.path);
    file = openDescriptor(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file.valid() && errno != EEXIST) return errno;
  }
  if (!file.valid()) return EEXIST;
  const int error = completeReplacement(file, temporary, target, contents);
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

int replace(const std::string& path, std::string_view contents, std::string* failedPath) {
  Target target;
  *failedPath = path;
  if (int error = followLinks(path, &target)) return error;
  *failedPath = target.path;
  if (!target.exists) return replaceRegularFile(target, contents);
  if ((target.status.st_mode & 0222) == 0) return EACCES;  // read-only, for root too
  // The rename needs only the directory's permission; the file's own must
  // allow writing too, or another user's bulletin could be replaced.
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (S_ISDIR(target.status.st_mode)) return EISDIR;
  if (!S_ISREG(target.status.st_mode)) return writeInPlace(target.path, contents);
  return replaceRegularFile(target, contents);
}

// Under the log's lock: cuts the log at its first end-of-file mark in the
// last 128 bytes, so the next line is written over it.
int dropFromEndOfFileMark(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  const off_t tailStart = std::max<off_t>(0, status.st_size - 128);
  std::string tail(static_cast<std::size_t>(status.st_size - tailStart), '\0');
  std::size_t got = 0;
  while (got < tail.size()) {
    const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got,
                              tailStart + static_cast<off_t>(got));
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

int appendLine(const std::string& path, std::string_view line) {
  FileDescriptor log(openDescriptor(path, O_RDWR | O_CREAT | O_APPEND, 0666));
  if (!log.valid()) return errno;
  if (lockWithin(log.get(), kLogLockLimit)) {
    if (int error = dropFromEndOfFileMark(log.get())) return error;
  }
  if (int error = writeAll(log.get(), line)) return error;
  return log.close();  // also releases the lock
}

class ListLock : public FileLock {
 public:
  explicit ListLock(FileDescriptor file) : file_(std::move(file)) {}

 private:
  FileDescriptor file_;  // closing it releases the lock
};

}  // namespace

int LinuxFileSystem::readFile(const std::string& path, std::string* contents) {
  contents->clear();
  if (!isUsablePath(path)) return kBadFileName;
  try {
    // O_NONBLOCK only for the open: a FIFO without a writer then reads as
    // empty instead of holding the run.
    FileDescriptor file(openDescriptor(path, O_RDONLY | O_NONBLOCK));
    if (!file.valid()) return failureNumberForErrno(errno, path, FileAccess::Read);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
      return failureNumberForErrno(errno, path, FileAccess::Read);
    }
    std::string bytes;
    if (int error = readAll(file.get(), &bytes)) {
      return failureNumberForErrno(error, path, FileAccess::Read);
    }
    *contents = std::move(bytes);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int LinuxFileSystem::replaceFile(const std::string& path, std::string_view contents) {
  if (!isUsablePath(path)) return kBadFileName;
  try {
    std::string failedPath;
    const int error = replace(path, contents, &failedPath);
    return error == 0 ? kOk : failureNumberForErrno(error, failedPath, FileAccess::Write);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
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
    FileDescriptor file = openDescriptor(path + ".lock", O_RDWR | O_CREAT, 0666);
    if (!file.valid() || !lockWithin(file.get(), limit)) return nullptr;
    return std::make_unique<ListLock>(std::move(file));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace callroll
