/*
 * Follows a path's links, then keys it on the device and inode of the file or, failing that, of
 * its would-be directory plus the name.
 */
#include "platform/linux/storage/file_identity.h"

#include <sys/stat.h>

#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

std::string deviceAndInode(const struct stat& status) {
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

}  // namespace

std::string fileIdentity(const std::string& path) {
  LinkTarget target;
  if (followLinks(path, &target) != 0) return "path " + path;
  // The differing prefixes keep the three kinds of answer from ever comparing equal.
  if (target.exists) return "file " + deviceAndInode(target.status);
  const std::size_t slash = target.path.find_last_of('/');
  // "NEW.ANS" gives ".", and "/NEW.ANS" gives "/", where substr(0, 0) would be empty.
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : target.path.substr(0, slash);
  const std::string name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return "path " + target.path;
  return "name " + deviceAndInode(status) + "/" + name;
}

}  // namespace callroll
