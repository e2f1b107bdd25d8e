#include "platform/linux/storage/file_identity.h"

#include <sys/stat.h>

#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

// A file by its device and inode; one not there yet by its directory's and
// its name; a path whose links or directory cannot be followed by its text.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
  LinkTarget target;
  if (followLinks(path, &target) != 0) return {0, 0, path};
  if (target.exists) return {target.status.st_dev, target.status.st_ino, {}};
  const std::size_t slash = target.path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : target.path.substr(0, slash);
  const std::string name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return {0, 0, target.path};
  return {status.st_dev, status.st_ino, name};
}

}  // namespace

bool namesOneFile(const std::string& a, const std::string& b) {
  return identityOf(a) == identityOf(b);
}

}  // namespace callroll
