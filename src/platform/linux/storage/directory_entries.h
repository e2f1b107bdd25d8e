#pragma once

// A directory's entries, read straight with getdents64 (the stream
// functions would only wrap it in three more calls to look at the
// descriptor).
//
// System calls: open (O_NOATIME where allowed), getdents64, close.

#include <functional>
#include <string>
#include <string_view>

#include "platform/linux/process/file_descriptor.h"

namespace callroll {

// The directory at path, open for a look through its entries. The look
// leaves the directory's access time as it was where the runner may ask for
// that (it owns the directory, or is root): the bulletins' directory changes
// on every run, so each look would otherwise write its inode again, which
// cost ext4 here about 70 us a run.
FileDescriptor openDirectory(const std::string& path);

// Calls visit with the name of each entry of the open directory.
void forEachEntry(int directory, const std::function<void(std::string_view)>& visit);

// The directory part of path, its last slash included; empty for a bare name.
std::string_view directoryOf(std::string_view path);

// Reads the directory of the file at path through. A network client
// (GlusterFS's FUSE client) keeps a name that another machine has since
// renamed a new file over pointing at the old file for up to a second, and
// an open by that name meanwhile reaches the old file again, which answers
// ESTALE; a read of the directory looks each of its names up afresh.
void lookUpNamesBeside(const std::string& path);

}  // namespace callroll
