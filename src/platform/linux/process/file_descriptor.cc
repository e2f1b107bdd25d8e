// Descriptors and their read and write loops.
//
// System calls: open, read, write, fstat (to size a regular file's read),
// madvise (to put a large read's pages in place at once), close; ppoll
// (through sleepUntilReady) for a read that has to wait. No call here
// changes a descriptor's flags; a non-blocking one shows as EAGAIN, which
// the writer's stall policy answers and the reader waits out in ppoll.

#include "platform/linux/process/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/linux/process/linux_waiter.h"
#include "platform/linux/process/signals.h"

namespace callroll {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    (void)close();  // no one to tell of a failure here
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { (void)close(); }

int FileDescriptor::release() { return std::exchange(fd_, -1); }

int FileDescriptor::close() {
  if (fd_ < 0) return 0;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

FileDescriptor openDescriptor(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return FileDescriptor(fd);
}

bool retryUntilTermination(int error) { return error == EINTR && !terminationRequested(); }

int writeAll(int fd, std::string_view bytes, const WriteStalled& stalled) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      // A blocking write cut short was interrupted by a signal: asked as
      // EINTR, or the next write would sleep through the signal's meaning.
      if (!bytes.empty() && !stalled(EINTR)) return EINTR;
      continue;
    }
    // A write of nothing to a device that has gone: as good as EIO.
    const int error = written < 0 ? errno : EIO;
    const bool stall = error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
    if (stall && stalled(error == EINTR ? EINTR : EAGAIN)) continue;
    return error;
  }
  return 0;
}

namespace {

// Grows buffer to size. A large buffer's pages are put in place by one call
// before anything touches them, rather than by a page fault for each page;
// a kernel without MADV_POPULATE_WRITE (before 5.14) faults them in as ever,
// and so does a build on C library headers without it (glibc before 2.35).
void growBuffer(std::string& buffer, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t kPrefaultFrom = 64 * 1024;
  if (size >= kPrefaultFrom && size > buffer.capacity()) {
    buffer.reserve(size);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + size) & ~(page - 1);
    if (last > first) {
      (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
  }
#endif
  buffer.resize(size);
}

}  // namespace

int readAll(int fd, std::size_t limit, std::string* contents, std::chrono::milliseconds timeLimit) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) status = {};
  return readAll(fd, status, limit, contents, timeLimit);
}

int readAll(int fd, const struct stat& status, std::size_t limit, std::string* contents,
            std::chrono::milliseconds timeLimit) {
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  // Sized from the file, with a byte to spare so that the end shows without growing.
  const bool sized = S_ISREG(status.st_mode);
  const std::size_t expected = sized ? static_cast<std::size_t>(status.st_size) + 1 : 65536;
  growBuffer(*contents, std::min(expected, limit));
  std::size_t used = 0;
  const auto finish = [&](int result) {
    contents->resize(used);
    return result;
  };
  for (;;) {
    if (used == contents->size()) {
      if (used == limit) return 0;
      growBuffer(*contents, std::min(used * 2, limit));
    }
    const ssize_t got = ::read(fd, contents->data() + used, contents->size() - used);
    if (got < 0 && errno == EINTR && !terminationRequested()) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return finish(ETIMEDOUT);
      pollfd input{fd, POLLIN, 0};
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left);
      if (sleepUntilReady(&input, 1, wait, false) == Wake::Ending) return finish(EINTR);
      continue;
    }
    if (got < 0) return finish(errno);
    if (got == 0) return finish(0);
    used += static_cast<std::size_t>(got);
  }
}

}  // namespace callroll
