// Temporary files beside a bulletin.
//
// System calls: getrandom for the names (the clock and the process number
// stand in when it has nothing yet); fcntl F_OFD_SETLK open-file-description
// locks, which the kernel drops when the last descriptor of the opening goes,
// also on SIGKILL, and which hold across NFS like any record lock;
// open (O_NOATIME where allowed), getdents64, fstat, unlink and close for
// the removal.
//
// Left out: temporaries opened with O_TMPFILE. They vanish by themselves when
// their writer dies, but NFS has none, and one linked under a name for the
// rename is left behind by a kill all the same; the removal here covers both.

#include "platform/linux/storage/temporary_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/directory_entries.h"

namespace callroll {
namespace {

constexpr std::size_t kNameBytesKept = 32;
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kSuffix = ".tmp";

// Random numbers for the names, drawn a few at a time: a run names two or
// three temporaries, and each draw is a system call.
std::uint64_t randomNumber() {
  static std::uint64_t drawn[4];
  static std::size_t left = 0;
  if (left == 0 && ::getrandom(drawn, sizeof drawn, GRND_NONBLOCK) == sizeof drawn) {
    left = std::size(drawn);
  }
  if (left > 0) return drawn[--left];
  // Early in boot: the time and process number, made unlike the last.
  static std::uint64_t counter = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::uint64_t>(now.tv_sec) * 1000000007u) ^
         static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
         (++counter * 0x9e3779b97f4a7c15u);
}

std::string hexDigits(std::uint64_t number) {
  std::string digits(kRandomDigits, '0');
  for (std::size_t at = kRandomDigits; at-- > 0; number >>= 4) {
    digits[at] = "0123456789abcdef"[number & 0xf];
  }
  return digits;
}

bool isTemporaryOf(std::string_view entry, std::string_view keptName) {
  const std::size_t head = 1 + keptName.size() + 1;
  if (entry.size() <= head + kSuffix.size() || entry[0] != '.' ||
      entry.substr(1, keptName.size()) != keptName || entry[head - 1] != '.' ||
      !entry.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view digits = entry.substr(head, entry.size() - head - kSuffix.size());
  return digits.size() == kRandomDigits &&
         digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The mark of a temporary under way is a lock on its first byte alone: the
// file's other bytes are free for the commit lock of the list it becomes.
bool lockUnderWayByte(int fd, short type) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

// Removes path when it is a regular file whose writer is gone. The read lock
// taken first keeps a writer that is only now locking it from going on.
void removeIfStale(const std::string& path) {
  const FileDescriptor file = openDescriptor(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (!file.valid()) return;
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
      lockUnderWayByte(file.get(), F_RDLCK)) {
    ::unlink(path.c_str());
  }
}

}  // namespace

std::string temporaryNameBeside(const std::string& target) {
  const std::string_view directory = directoryOf(target);
  const std::string_view name = std::string_view(target).substr(directory.size(), kNameBytesKept);
  std::string temporary(directory);
  temporary.append(".").append(name).append(".").append(hexDigits(randomNumber()));
  return temporary.append(kSuffix);
}

bool lockAsUnderWay(int fd) {
  // Where the file system has no locks, no removal can take one either.
  return lockUnderWayByte(fd, F_WRLCK) || (errno != EAGAIN && errno != EACCES);
}

void removeStaleTemporariesBeside(const std::vector<std::string>& targets) {
  // The names kept of the targets, by directory.
  std::map<std::string_view, std::vector<std::string_view>> directories;
  for (const std::string& target : targets) {
    const std::string_view directory = directoryOf(target);
    directories[directory].push_back(
        std::string_view(target).substr(directory.size(), kNameBytesKept));
  }
  for (const auto& [directory, keptNames] : directories) {
    const FileDescriptor entries = openDirectory(directory.empty() ? "." : std::string(directory));
    if (!entries.valid()) continue;
    forEachEntry(entries.get(),
                 [&directory = directory, &keptNames = keptNames](std::string_view name) {
                   for (const std::string_view keptName : keptNames) {
                     if (isTemporaryOf(name, keptName)) {
                       removeIfStale(std::string(directory) + std::string(name));
                       break;
                     }
                   }
                 });
  }
}

}  // namespace callroll
