// The viewer's files on Linux.
//
// System calls: open, read, write, close; stat to tell whether the output
// names the bulletin itself, fstat for the bulletin's modification time,
// which localtime_r gives in the zone TZ names. read and write are retried on EINTR, and writes
// loop over short writes.
//
// Left out: the door's atomic replacement and locks. The viewer only reads
// a bulletin, and what it writes is a rendering a sysop can make again.

#include "viewer/viewer_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace callroll {
namespace {

std::string errorText(int error) { return std::strerror(error); }

// Reads to the end or past the limit; answers errno, or 0.
[[nodiscard]] int readAll(int fd, std::string& bytes) {
  char buffer[65536];
  while (bytes.size() <= kLargestBulletin) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(got));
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

std::optional<ListTime> modificationTime(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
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
  const int error = readAll(fd, contents.bytes);
  if (!standardInput) {
    contents.modified = modificationTime(fd);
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

std::string writeOutput(const std::string& outputPath, const std::string& inputPath,
                        std::string_view bytes) {
  if (outputPath.empty()) {
    const int error = writeAll(STDOUT_FILENO, bytes);
    return error == 0 ? std::string() : errorText(error);
  }
  if (inputPath != "-" && sameFile(outputPath, inputPath)) return "is the bulletin itself";
  const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errorText(errno);
  int error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error == 0 ? std::string() : errorText(error);
}

}  // namespace callroll
