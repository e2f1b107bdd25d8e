#pragma once

// Reading a file by its path, whole or not at all, again when a network
// file system finds the handle stale.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/storage/file_version.h"

namespace callroll {

// How many times one read of a path is made in all while it answers ESTALE.
inline constexpr int kStaleReadAttempts = 5;

// Runs readOnce (an open of path and a read of what it opened, answering 0
// or an errno) again while it answers ESTALE, kStaleReadAttempts times at
// most, and answers its last answer. A network file system (NFS, GlusterFS)
// answers ESTALE at any step of a read of a file that another machine has
// just replaced: this machine's handle still names the replaced file,
// which is gone. Before each new open the names beside path are looked up
// afresh (directory_entries.h), so that the open finds the new file.
[[nodiscard]] int readAgainWhileStale(const std::string& path,
                                      const std::function<int()>& readOnce);

// Opens path without blocking and reads it into *contents, at most limit
// bytes; 0 or the errno. A FIFO, terminal or device that has not ended
// within the read's time limit answers ETIMEDOUT: every input is whole or
// nothing, since a cut configuration or drop file could change who is
// listed or hidden, and a cut colour bulletin would pass for a short list
// and lose the rest. On failure *contents is empty.
[[nodiscard]] int readPath(const std::string& path, std::size_t limit, std::string* contents);

// readPath that also takes the version read (file_version.h): on success,
// and on ENOENT and ENOTDIR (the file's absence), *version is set; after
// any other failure it is null.
[[nodiscard]] int readPathVersion(const std::string& path, std::size_t limit, std::string* contents,
                                  std::unique_ptr<LinuxFileVersion>* version);

}  // namespace callroll
