#include "platform/linux/storage/directory_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace callroll {

FileDescriptor openDirectory(const std::string& path) {
  FileDescriptor directory = openDescriptor(path, O_RDONLY | O_DIRECTORY | O_NOATIME);
  if (!directory.valid() && errno == EPERM) {
    directory = openDescriptor(path, O_RDONLY | O_DIRECTORY);
  }
  return directory;
}

void forEachEntry(int directory, const std::function<void(std::string_view)>& visit) {
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(directory, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      visit(std::string_view(entry->d_name));
      at += entry->d_reclen;
    }
  }
}

std::string_view directoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

void lookUpNamesBeside(const std::string& path) {
  const std::string_view directory = directoryOf(path);
  const FileDescriptor entries = openDirectory(directory.empty() ? "." : std::string(directory));
  if (entries.valid()) forEachEntry(entries.get(), [](std::string_view) {});
}

}  // namespace callroll
