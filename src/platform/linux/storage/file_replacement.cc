#include "platform/linux/storage/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/file_sink.h"
#include "platform/linux/storage/in_place_write.h"
#include "platform/linux/storage/pending_entries.h"
#include "platform/linux/storage/symbolic_links.h"
#include "platform/linux/storage/temporary_files.h"

namespace callroll {
namespace {

constexpr int kTemporaryNameTries = 100;

// Gives the new file the old one's owner and group, as far as the runner
// may: all of it as root, so that a sysop's try as root leaves the board's
// user a bulletin it can still write; else the group, where the runner is
// one of its members (a shared group's directory). Where neither is
// allowed (root on a volume that maps it to nobody), the file is the
// runner's, as a new one would be: no caller is lost over an owner.
void keepOwner(int fd, const struct stat& created, const struct stat& old) {
  if (created.st_uid == old.st_uid && created.st_gid == old.st_gid) return;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0 || created.st_gid == old.st_gid) return;
  (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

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
  if (int error = writeTemporary(file, status, target, contents)) {
    ::unlink(temporary.c_str());
    return error;
  }
  return commitTemporary(temporary, file, target, precondition, written);
}

// followLinks, with *failedPath the path the answer is about: the refused
// link's, the target's, or path itself.
[[nodiscard]] int followTrustedLinks(const std::string& path, LinkTarget* target,
                                     std::string* failedPath) {
  RefusedLink refused;
  const int error = followLinks(path, target, &refused);
  *failedPath = !refused.path.empty() ? refused.path : error == 0 ? target->path : path;
  return error;
}

// 0 when the existing file at target may be replaced, else the errno.
[[nodiscard]] int existingFileWritable(const LinkTarget& target) {
  if ((target.status.st_mode & 0222) == 0) return EACCES;  // read-only, for root too
  if (S_ISDIR(target.status.st_mode)) return EISDIR;
  // The rename needs only the directory's permission; the file's own must
  // allow writing too, or another user's bulletin could be replaced. Root's
  // is the exception: a sysop's first try of the door as root leaves root's
  // bulletins behind, and the board's own runs must still list their
  // callers wherever the directory lets them replace those (a sticky
  // directory refuses the rename itself).
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0) return 0;
  const bool rootsFile =
      errno == EACCES && target.status.st_uid == 0 && S_ISREG(target.status.st_mode);
  return rootsFile ? 0 : errno;
}

}  // namespace

int createTemporary(const std::string& target, std::string* name, FileDescriptor* file,
                    struct stat* status) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    *name = temporaryNameBeside(target);
    // Made new, never reached through a link someone put at the name.
    *file = openDescriptor(*name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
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

int writeTemporary(FileDescriptor& file, const struct stat& created, const LinkTarget& target,
                   const ContentWriter& contents) {
  if (target.exists) {
    keepOwner(file.get(), created, target.status);
    // After the owner: a change of owner clears the set-id bits.
    const mode_t kept = target.status.st_mode & 07777;
    if ((created.st_mode & 07777) != kept && ::fchmod(file.get(), kept) != 0) return errno;
  }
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
    const std::vector<std::string>* takenIn =
        precondition != nullptr && !precondition->takenIn.empty() ? &precondition->takenIn
                                                                  : nullptr;
    if (takenIn != nullptr) holdCommitLock(file.get());
    error = commitChecked(precondition, [&] {
      // Gone: another list took the entry in first, and holds it.
      if (takenIn != nullptr && !pendingEntriesThere(*takenIn)) return kNewerInPlace;
      if (firstList) return renameIfNoFile(temporary, target.path);
      return ::rename(temporary.c_str(), target.path.c_str()) == 0 ? 0 : errno;
    });
    if (takenIn != nullptr) {
      if (error == 0) removePendingEntries(*takenIn);
      releaseCommitLock(file.get());
    }
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (precondition != nullptr) {
    *written = std::make_unique<LinuxFileVersion>(std::move(file), status, VersionAccess::Writable);
  }
  return 0;
}

int writableTarget(const std::string& path, LinkTarget* target, std::string* failedPath) {
  if (int error = followTrustedLinks(path, target, failedPath)) return error;
  return target->exists ? existingFileWritable(*target) : 0;
}

int replaceOwnFileAt(const std::string& path, const ContentWriter& contents,
                     std::string* failedPath) {
  *failedPath = path;
  const std::size_t slash = path.rfind('/');
  LinkTarget target;
  if (slash != std::string::npos) {
    // The directories' links are followed as a bulletin's are.
    if (int error = followTrustedLinks(path.substr(0, slash + 1), &target, failedPath)) {
      return error;
    }
    target.path =
        (target.path.ends_with('/') ? target.path : target.path + "/") + path.substr(slash + 1);
  } else {
    target.path = path;
  }
  *failedPath = target.path;
  target.exists = false;
  if (::lstat(target.path.c_str(), &target.status) != 0) {
    if (errno != ENOENT) return errno;
  } else if (S_ISREG(target.status.st_mode) || S_ISDIR(target.status.st_mode)) {
    target.exists = true;
    if (int error = existingFileWritable(target)) return error;
  }
  // Anything else at the name (a link, a FIFO, a device) is replaced as a
  // name, by the rename, and never written through.
  return replaceRegularFile(target, contents, nullptr, nullptr);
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
