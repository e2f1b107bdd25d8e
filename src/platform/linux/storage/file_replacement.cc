#include "platform/linux/storage/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/file_sink.h"
#include "platform/linux/storage/in_place_write.h"
#include "platform/linux/storage/symbolic_links.h"
#include "platform/linux/storage/temporary_files.h"

namespace callroll {
namespace {

constexpr int kTemporaryNameTries = 100;

[[nodiscard]] int syncFile(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0, kNewerInPlace or the errno that left the old file in place. With a
// precondition, *written becomes the version put in place.
[[nodiscard]] int replaceRegularFile(const LinkTarget& target, const ContentWriter& contents,
                                     const Precondition* precondition,
                                     std::unique_ptr<LinuxFileVersion>* written) {
  std::string temporary;
  FileDescriptor file;
  struct stat status {};
  if (int error = createTemporary(target.path, &temporary, &file, &status)) return error;
  if (int error = writeTemporary(file, status.st_mode, target, contents)) {
    ::unlink(temporary.c_str());
    return error;
  }
  return commitTemporary(temporary, file, target, precondition, written);
}

}  // namespace

int createTemporary(const std::string& target, std::string* name, FileDescriptor* file,
                    struct stat* status) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    *name = temporaryNameBeside(target);
    *file = openDescriptor(*name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file->valid() && errno == EEXIST) continue;
    if (!file->valid()) return errno;
    // A removal of stale temporaries that met the name before the lock was
    // taken has it, or has unlinked it: that one is given up.
    if (lockAsUnderWay(file->get()) && ::fstat(file->get(), status) == 0 && status->st_nlink > 0) {
      return 0;
    }
    (void)file->close();
  }
  return EEXIST;
}

int writeTemporary(FileDescriptor& file, mode_t created, const LinkTarget& target,
                   const ContentWriter& contents) {
  const mode_t kept = target.status.st_mode & 07777;
  if (target.exists && (created & 07777) != kept && ::fchmod(file.get(), kept) != 0) return errno;
  return writeContents(file.get(), contents);
}

int commitTemporary(const std::string& temporary, FileDescriptor& file, const LinkTarget& target,
                    const Precondition* precondition, std::unique_ptr<LinuxFileVersion>* written) {
  // The descriptor stays open, holding the temporary's lock and, after the
  // rename, the new version. A failure that a close would report (NFS
  // writes back at the close) the fsync has reported already.
  struct stat status {};
  int error = syncFile(file.get());
  if (error == 0 && ::fstat(file.get(), &status) != 0) error = errno;
  if (error == 0) {
    // A list put in where there was none has no version to take a commit
    // lock on: the rename itself refuses a file that another node made first.
    const bool firstList = precondition != nullptr && precondition->replacesWatched &&
                           !precondition->expected.exists();
    error = commitChecked(precondition, [&] {
      if (firstList) return renameIfNoFile(temporary, target.path);
      return ::rename(temporary.c_str(), target.path.c_str()) == 0 ? 0 : errno;
    });
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (precondition != nullptr) {
    *written = std::make_unique<LinuxFileVersion>(std::move(file), status);
  }
  return 0;
}

int writableTarget(const std::string& path, LinkTarget* target, std::string* failedPath) {
  *failedPath = path;
  if (int error = followLinks(path, target)) return error;
  *failedPath = target->path;
  if (!target->exists) return 0;
  if ((target->status.st_mode & 0222) == 0) return EACCES;  // read-only, for root too
  // The rename needs only the directory's permission; the file's own must
  // allow writing too, or another user's bulletin could be replaced.
  if (::faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (S_ISDIR(target->status.st_mode)) return EISDIR;
  return 0;
}

bool writtenInPlace(const LinkTarget& target) {
  return target.exists && !S_ISREG(target.status.st_mode);
}

int replaceFileAt(const std::string& path, const ContentWriter& contents,
                  const Precondition* precondition, std::unique_ptr<LinuxFileVersion>* written,
                  std::string* failedPath) {
  LinkTarget target;
  if (int error = writableTarget(path, &target, failedPath)) return error;
  if (writtenInPlace(target)) {
    return writeInPlaceChecked(target.path, contents, precondition, written);
  }
  return replaceRegularFile(target, contents, precondition, written);
}

}  // namespace callroll
