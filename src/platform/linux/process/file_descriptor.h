#pragma once

// The one owner of every descriptor the Linux layer opens, and the one read
// loop and one write loop: files read and write through them, and the screen
// and the speaker write through the write loop. (The caller's line sends
// through its line channel, line_channel.h, which waits in rounds and keeps
// the limit on a send that makes no progress.)

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace callroll {

// Closes the descriptor it holds when it goes. Move-only; an empty one holds -1.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it; this one is empty afterwards.
  int release();
  // Closes now and answers 0 or the error close reports (NFS reports late
  // write failures here); EINTR still closes on Linux, so it is no failure.
  // Empty afterwards; closing an empty one answers 0.
  [[nodiscard]] int close();

 private:
  int fd_ = -1;
};

// open(2) with O_CLOEXEC and O_NOCTTY added, retried on EINTR. On failure
// the result is empty and errno says why.
FileDescriptor openDescriptor(const std::string& path, int flags, mode_t mode = 0);

// Asked when a write cannot go on at once: error is EINTR (a signal came, or
// a write was cut short, which on a blocking descriptor means the same) or
// EAGAIN (a non-blocking descriptor is full). It may wait for room; true to
// try again, false to give up with that error.
using WriteStalled = std::function<bool(int error)>;

// Goes on after EINTR until the process is told to end (SIGTERM, SIGINT), so
// that a write nobody takes (a FIFO, a device) cannot hold it; gives up at
// EAGAIN.
bool retryUntilTermination(int error);

// Writes all of bytes, over short writes; 0, or the errno of the write that
// failed or stalled for good.
[[nodiscard]] int writeAll(int fd, std::string_view bytes,
                           const WriteStalled& stalled = retryUntilTermination);

// How long one read of an input may take in all. A FIFO, a terminal or a
// device may hold its bytes back for ever, or dribble them; the run (and
// the next node, when the list lock is held) must not wait for it.
inline constexpr std::chrono::milliseconds kReadTimeLimit{2000};

// Reads into *contents (replacing what it held) until the end of input or
// until limit bytes are in, whichever comes first, retrying after EINTR
// until the process is told to end; 0, or the errno of the read that failed.
// A regular file is read in as few calls as its size allows. A descriptor
// with nothing to read yet (EAGAIN: a FIFO, terminal or device opened
// without blocking) is waited for, until timeLimit has passed since the
// read began: it then answers ETIMEDOUT, *contents holding what came by then.
[[nodiscard]] int readAll(int fd, std::size_t limit, std::string* contents,
                          std::chrono::milliseconds timeLimit = kReadTimeLimit);
// readAll for a descriptor whose fstat the caller holds already (status;
// a zeroed one when it is unknown), which saves asking again.
[[nodiscard]] int readAll(int fd, const struct stat& status, std::size_t limit,
                          std::string* contents,
                          std::chrono::milliseconds timeLimit = kReadTimeLimit);

}  // namespace callroll
