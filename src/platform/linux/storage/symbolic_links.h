#pragma once

// Following a path's symbolic links to the file they name, as a rename over
// the path would reach it: the run replaces that file, in its directory,
// and the sysop's check looks at that directory too.
//
// System calls: lstat, readlink.

#include <sys/stat.h>

#include <string>

namespace callroll {

// The file that a path names once its symbolic links are followed; it may
// not exist yet.
struct LinkTarget {
  std::string path;
  bool exists = false;
  struct stat status {};  // when it exists
};

// 0, or the errno that stopped the links from being followed (ELOOP after
// the kernel's own limit of hops).
[[nodiscard]] int followLinks(const std::string& path, LinkTarget* target);

}  // namespace callroll
