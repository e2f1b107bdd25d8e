#pragma once

// Following a path's symbolic links to the file they name, as a rename over
// the path would reach it: the run replaces that file, in its directory,
// and the sysop's check looks at that directory too.
//
// Only trusted links are followed: each link on the way, the path's own and
// those of its directories, must belong to the run's user or to root. A
// bulletin's directory is often one that others may write (a web server's,
// a shared group's); a link that one of them made would otherwise lead a
// run as root to replace, or copy out, any file on the system. This is the
// rule of the kernel's fs.protected_symlinks, applied in every directory.
//
// System calls: lstat, readlink, geteuid.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/refused_link.h"

namespace callroll {

// The file that a path names once its symbolic links are followed; it may
// not exist yet. Its path holds no link but, when the file is one, its own.
struct LinkTarget {
  std::string path;
  bool exists = false;
  struct stat status {};  // when it exists
};

// 0, or the errno that stopped the links from being followed: ELOOP after
// the kernel's own limit of hops, EACCES at a link that belongs to another
// user (*untrusted then names it, when given).
[[nodiscard]] int followLinks(const std::string& path, LinkTarget* target,
                              RefusedLink* untrusted = nullptr);

// Whether a link that belongs to owner is followed by this process.
bool trustsLinkOf(uid_t owner);

}  // namespace callroll
