// The viewer's files on Linux.
//
// System calls: open, read, write, close; stat to tell whether the output
// names the bulletin itself, fstat for the bulletin's size (the room its
// bytes take is made once, its pages put in place by one madvise) and
// modification time, which localtime_r gives in the zone TZ names. read and
// write are retried on EINTR, and writes loop over short writes; the output
// goes out in writes of its buffer's size as it is made.
//
// Left out: the door's atomic replacement and locks. The viewer only reads
// a bulletin, and what it writes is a rendering a sysop can make again.

#include "viewer/viewer_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

namespace callroll {
namespace {

std::string errorText(int error) { return std::strerror(error); }

// Puts in place the pages of the room bytes has, by one call rather than a
// page fault for each page the read first touches (a page fault costs a
// few microseconds on a virtual machine). A kernel without
// MADV_POPULATE_WRITE (before 5.14) faults them in as ever, and so does a
// build on C library headers without it (glibc before 2.35).
void putPagesInPlace(std::string& bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes.capacity()) & ~(page - 1);
  if (last > first) {
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#else
  (void)bytes;
#endif
}

// Reads to the end or past the limit, straight into bytes, whose room is
// made once for a regular file of the size status tells (none for a pipe,
// or without status); answers errno, or 0.
[[nodiscard]] int readAll(int fd, const struct stat* status, std::string& bytes) {
  constexpr std::size_t kChunk = 65536;
  const bool sized = status != nullptr && S_ISREG(status->st_mode);
  const auto expected = sized ? static_cast<std::size_t>(status->st_size) : 0;
  bytes.reserve(std::min(expected, kLargestBulletin) + kChunk);
  putPagesInPlace(bytes);
  while (bytes.size() <= kLargestBulletin) {
    const std::size_t before = bytes.size();
    bytes.resize(before + kChunk);
    const ssize_t got = ::read(fd, bytes.data() + before, kChunk);
    bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
  }
  return 0;
}

// Answers errno, or 0.
[[nodiscard]] int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

std::optional<ListTime> modificationTime(const struct stat& file) {
  if (!S_ISREG(file.st_mode)) return std::nullopt;
  std::tm local{};
  if (::localtime_r(&file.st_mtim.tv_sec, &local) == nullptr) return std::nullopt;
  constexpr int kSecondsPerMinute = 60;
  return ListTime{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(local.tm_gmtoff / kSecondsPerMinute)};
}

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileContents readWholeFile(const std::string& path) {
  FileContents contents;
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    contents.error = errorText(errno);
    return contents;
  }
  struct stat status {};
  const bool looked = ::fstat(fd, &status) == 0;
  const int error = readAll(fd, looked ? &status : nullptr, contents.bytes);
  if (!standardInput) {
    if (looked) contents.modified = modificationTime(status);
    ::close(fd);
  }
  if (error != 0) {
    contents.error = errorText(error);
  } else if (contents.bytes.size() > kLargestBulletin) {
    contents.error = "too large for a bulletin (over 16 MiB)";
  }
  if (!contents.error.empty()) contents.bytes.clear();
  return contents;
}

ViewerOutput::ViewerOutput(std::string outputPath, std::string inputPath)
    : ByteSink(buffer_, sizeof buffer_),
      outputPath_(std::move(outputPath)),
      inputPath_(std::move(inputPath)) {}

ViewerOutput::~ViewerOutput() {
  if (fd_ > STDERR_FILENO) ::close(fd_);
}

bool ViewerOutput::opened() {
  if (fd_ >= 0) return true;
  if (!error_.empty()) return false;
  if (outputPath_.empty()) {
    fd_ = STDOUT_FILENO;
  } else if (inputPath_ != "-" && sameFile(outputPath_, inputPath_)) {
    error_ = "is the bulletin itself";
  } else {
    fd_ = ::open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = errorText(errno);
  }
  return fd_ >= 0;
}

void ViewerOutput::drain(std::string_view bytes) {
  if (!opened() || !error_.empty()) return;
  if (const int error = writeAll(fd_, bytes); error != 0) error_ = errorText(error);
}

std::string ViewerOutput::finish() {
  flush();
  if (opened() && fd_ > STDERR_FILENO) {
    if (::close(fd_) != 0 && error_.empty() && errno != EINTR) error_ = errorText(errno);
    fd_ = -1;
  }
  return error_;
}

std::string writeOutput(const std::string& outputPath, const std::string& inputPath,
                        std::string_view bytes) {
  ViewerOutput output(outputPath, inputPath);
  output.append(bytes);
  return output.finish();
}

}  // namespace callroll
