#pragma once

// A version of a file as this file system read or wrote it: the file's
// device, inode, size and modification time, with the file kept open so
// that its inode number cannot pass to a newer file meanwhile; or the
// file's absence.

#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/linux/process/file_descriptor.h"

namespace callroll {

// How a version's file is kept open.
enum class VersionAccess { ReadOnly, Writable };

// One version of a file, or its absence.
class LinuxFileVersion : public FileVersion {
 public:
  LinuxFileVersion() = default;  // the file was missing
  LinuxFileVersion(FileDescriptor file, const struct stat& status,
                   VersionAccess access = VersionAccess::ReadOnly)
      : file_(std::move(file)), status_(status), exists_(true), access_(access) {}

  int fd() const { return file_.get(); }
  bool exists() const { return exists_; }
  // Open for writing, so that its own descriptor can take its commit lock
  // (checked_commit.h).
  bool writable() const { return access_ == VersionAccess::Writable && file_.valid(); }
  const struct stat& status() const { return status_; }
  bool sameAs(const LinuxFileVersion& other) const {
    if (!exists_ || !other.exists_) return exists_ == other.exists_;
    const struct stat& a = status_;
    const struct stat& b = other.status_;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
  }

 private:
  FileDescriptor file_;
  struct stat status_ {};
  bool exists_ = false;
  VersionAccess access_ = VersionAccess::ReadOnly;
};

// Opens path, whose links were followed already, for reading without
// blocking (a FIFO without a writer must not hold the open) and takes its
// version; a link at its name is not followed (ELOOP). 0, or the errno; on
// ENOENT and ENOTDIR *version is the absence all the same. For reading
// only: with the list opened for writing too, one run of the GlusterFS
// tests read back the same wrong bytes for its whole four seconds, which a
// descriptor for reading only never has.
[[nodiscard]] int openVersion(const std::string& path, std::unique_ptr<LinuxFileVersion>* version);

}  // namespace callroll
