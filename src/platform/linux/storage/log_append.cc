#include "platform/linux/storage/log_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/text_lines.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/storage/record_lock.h"

namespace callroll {
namespace {

constexpr std::chrono::milliseconds kLogLockLimit{2000};

// Under the log's lock: cuts the log at its first end-of-file mark in the
// last kEndOfFileMarkWindow bytes, so the next line is written over it.
[[nodiscard]] int dropFromEndOfFileMark(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  const off_t tailStart =
      std::max<off_t>(0, status.st_size - static_cast<off_t>(kEndOfFileMarkWindow));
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

// The log's size, or -1 where it cannot be told.
off_t sizeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
}

// A line the disk or the file-size limit cut short is taken off again, so
// that the log never holds a part of a line that the next one would run
// on from. Only what could be this line's is cut: a longer log got another
// node's line meanwhile (possible without the lock), which stays.
void takeBackPartOfLine(int fd, off_t start, std::size_t lineSize) {
  const off_t now = sizeOf(fd);
  if (start < 0 || now <= start || now - start > static_cast<off_t>(lineSize)) return;
  (void)!::ftruncate(fd, start);
}

}  // namespace

[[nodiscard]] int appendToLog(const std::string& path, std::string_view line) {
  installSignalHandlers();  // the log may be a FIFO whose writes stall
  FileDescriptor log(openDescriptor(path, O_RDWR | O_CREAT | O_APPEND, 0666));
  if (!log.valid()) return errno;
  if (lockWithin(log.get(), F_SETLK, writeLockOn(0, 0), kLogLockLimit, {terminationRequested})) {
    if (int error = dropFromEndOfFileMark(log.get())) return error;
  }
  const off_t start = sizeOf(log.get());
  if (int error = writeAll(log.get(), line)) {
    takeBackPartOfLine(log.get(), start, line.size());
    return error;
  }
  return log.close();  // also releases the lock
}

}  // namespace callroll
