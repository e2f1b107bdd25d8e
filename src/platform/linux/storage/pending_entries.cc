// Pending entries on Linux.
//
// System calls: open, openat, getdents64, fstat, read, close (the look at
// the entries); mkdir, lstat, renameat2 or rename, unlink, rmdir; and what
// a replacement's temporary needs (file_replacement.h).

#include "platform/linux/storage/pending_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/checked_commit.h"
#include "platform/linux/storage/directory_entries.h"
#include "platform/linux/storage/file_replacement.h"
#include "platform/linux/storage/file_sink.h"

namespace callroll {
namespace {

// A removal of the last entry may take the directory away between its
// making and the rename into it; each try makes it again.
constexpr int kDirectoryTries = 3;

std::string hexDigits(std::uint64_t number) {
  std::string digits(16, '0');
  for (std::size_t at = digits.size(); at-- > 0; number >>= 4) {
    digits[at] = "0123456789abcdef"[number & 0xf];
  }
  return digits;
}

// The temporary's own random digits, which stand before its ".tmp".
std::string_view randomPartOf(std::string_view temporary) {
  return temporary.substr(temporary.size() - 20, 16);
}

// 0 when path is a directory (made now or found), not a link to one.
int makeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

std::vector<std::string> entryNames(int directory) {
  std::vector<std::string> names;
  forEachEntry(directory, [&names](std::string_view name) {
    if (!name.starts_with('.')) names.emplace_back(name);
  });
  std::sort(names.begin(), names.end());
  if (names.size() > kMostPendingEntries) names.resize(kMostPendingEntries);
  return names;
}

}  // namespace

std::string pendingDirectoryOf(const std::string& target) { return target + ".pending"; }

int leavePendingEntryBeside(const std::string& target, std::string_view file,
                            std::chrono::nanoseconds startedAt) {
  std::string temporary;
  FileDescriptor written;
  struct stat status {};
  if (int error = createTemporary(target, &temporary, &written, &status)) return error;
  int error = writeContents(written.get(), [file](ByteSink& sink) { sink.append(file); });
  if (error == 0 && ::fsync(written.get()) != 0) error = errno;
  const std::string directory = pendingDirectoryOf(target);
  const std::string name = directory + "/" +
                           hexDigits(static_cast<std::uint64_t>(startedAt.count())) + "." +
                           std::string(randomPartOf(temporary));
  for (int attempt = 0; error == 0 && attempt < kDirectoryTries; ++attempt) {
    error = makeDirectory(directory);
    if (error == 0) error = renameIfNoFile(temporary, name);
    if (error == ENOENT) continue;
    if (error == kNewerInPlace) error = EEXIST;
    break;
  }
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

std::vector<PendingEntry> pendingEntriesBeside(const std::string& target) {
  std::vector<PendingEntry> entries;
  const std::string directory = pendingDirectoryOf(target);
  // The usual case, nothing pending, is this one call.
  FileDescriptor listed =
      openDescriptor(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK);
  if (!listed.valid()) return entries;
  for (std::string& name : entryNames(listed.get())) {
    const FileDescriptor file(
        ::openat(listed.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    PendingEntry entry{directory + "/" + name, {}};
    if (readAll(file.get(), status, kPendingEntryReadLimit, &entry.file) == 0) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

bool pendingEntriesThere(const std::vector<std::string>& names) {
  struct stat status {};
  return std::all_of(names.begin(), names.end(), [&status](const std::string& name) {
    return ::lstat(name.c_str(), &status) == 0;
  });
}

void removePendingEntries(const std::vector<std::string>& names) {
  for (const std::string& name : names) ::unlink(name.c_str());
  if (names.empty()) return;
  // Another run's entry left meanwhile keeps the directory (ENOTEMPTY).
  const std::string& first = names.front();
  ::rmdir(first.substr(0, first.rfind('/')).c_str());
}

}  // namespace callroll
