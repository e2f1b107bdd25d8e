// Reads by path.
//
// System calls: open (O_NONBLOCK: a FIFO without a writer then reads as
// empty instead of holding the run, and one whose writer is silent times
// out), fstat, read, close; each again, from the open on, after ESTALE,
// once the directory has been read through.
//
// Left out: a pause between the attempts. The replacement that made the
// handle stale is done by the time ESTALE comes back, so the next open by
// path, its name looked up afresh, finds the new file at once.

#include "platform/linux/storage/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/directory_entries.h"

namespace callroll {

int readAgainWhileStale(const std::string& path, const std::function<int()>& readOnce) {
  int error = 0;
  for (int attempt = 0; attempt < kStaleReadAttempts; ++attempt) {
    if (attempt > 0) lookUpNamesBeside(path);
    error = readOnce();
    if (error != ESTALE) break;
  }
  return error;
}

int readPath(const std::string& path, std::size_t limit, std::string* contents) {
  const int error = readAgainWhileStale(path, [&] {
    FileDescriptor file(openDescriptor(path, O_RDONLY | O_NONBLOCK));
    if (!file.valid()) return errno;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
      if (errno == ESTALE) return ESTALE;
      status = {};  // the read then finds the size as it goes
    }
    return readAll(file.get(), status, limit, contents);
  });
  if (error != 0) contents->clear();
  return error;
}

int readPathVersion(const std::string& path, std::size_t limit, std::string* contents,
                    std::unique_ptr<LinuxFileVersion>* version) {
  const int error = readAgainWhileStale(path, [&] {
    version->reset();
    if (const int openError = openVersion(path, version)) return openError;
    const int readError = readAll((*version)->fd(), (*version)->status(), limit, contents);
    if (readError != 0) version->reset();
    return readError;
  });
  if (error != 0) contents->clear();
  return error;
}

}  // namespace callroll
