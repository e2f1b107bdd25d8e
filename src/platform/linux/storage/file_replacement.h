#pragma once

// A bulletin replaced as one step: the new content goes to a temporary file
// beside the file that the path's links lead to, is flushed and renamed over
// it; a device or FIFO is written in place.

#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/checked_commit.h"
#include "platform/linux/storage/file_version.h"
#include "platform/linux/storage/symbolic_links.h"

namespace callroll {

// 0, or the errno that kept a locked temporary from being made beside
// target; *name, *file and *status then name it, hold it open and describe it.
[[nodiscard]] int createTemporary(const std::string& target, std::string* name,
                                  FileDescriptor* file, struct stat* status);

// Fills the open temporary file, described now by created, and gives it
// the mode, and the owner and group as far as the runner may, of the file
// it will replace.
[[nodiscard]] int writeTemporary(FileDescriptor& file, const struct stat& created,
                                 const LinkTarget& target, const ContentWriter& contents);

// Puts the filled temporary in place: its bytes on the disk, then renamed
// over the target once the precondition holds. 0, kNewerInPlace or the
// errno that left the old file in place, the temporary then removed. With a
// precondition, *written becomes the version put in place.
[[nodiscard]] int commitTemporary(const std::string& temporary, FileDescriptor& file,
                                  const LinkTarget& target, const Precondition* precondition,
                                  std::unique_ptr<LinuxFileVersion>* written);

// The file that a replacement of path writes, its links followed: 0 when it
// may be written (or made), else the errno that keeps it as it is, which is
// the file *failedPath's.
[[nodiscard]] int writableTarget(const std::string& path, LinkTarget* target,
                                 std::string* failedPath);

// 0, or the errno that left the old file in place, which is the file
// *failedPath's: replaceFileAt for one of the door's own files, which is
// never reached through a link. The links of its directories are followed
// as a bulletin's are; a link at its name, or a FIFO or device, is replaced
// by the new file, not written through, and a directory there is EISDIR.
[[nodiscard]] int replaceOwnFileAt(const std::string& path, const ContentWriter& contents,
                                   std::string* failedPath);

// A device or FIFO, which takes its bytes where it is.
bool writtenInPlace(const LinkTarget& target);

// 0, kNewerInPlace or the errno that left the old file in place; a failure
// is the file *failedPath's.
[[nodiscard]] int replaceFileAt(const std::string& path, const ContentWriter& contents,
                                const Precondition* precondition,
                                std::unique_ptr<LinuxFileVersion>* written,
                                std::string* failedPath);

}  // namespace callroll
