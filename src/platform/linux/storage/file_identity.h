#pragma once

// Which file a path names, as the run would reach it: a
// configuration whose bulletin path names the configuration, the drop file
// or the other bulletin, by the same name or through links, would have the
// run write over what it reads.
//
// System calls: lstat and readlink (symbolic_links.h), stat of the
// directory a file that is not there yet would be made in.

#include <string>

namespace callroll {

// The identity of the file that path names, its symbolic links followed:
// its device and inode (so hard links and a case-blind file system's other
// spellings are one file); for a file not there yet, its directory's and
// its name; for a path whose links or directory cannot be followed, its
// text. Equal for two paths exactly when they name one file.
std::string fileIdentity(const std::string& path);

}  // namespace callroll
