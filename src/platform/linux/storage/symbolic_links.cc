#include "platform/linux/storage/symbolic_links.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace callroll {
namespace {

constexpr int kMaxLinkHops = 40;  // the kernel's own limit

// The path up to and including its last slash: the directory a relative
// link is taken in.
std::string directoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int followLinks(const std::string& path, LinkTarget* target) {
  target->path = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (::lstat(target->path.c_str(), &target->status) != 0) {
      if (errno != ENOENT) return errno;
      target->exists = false;
      return 0;
    }
    if (!S_ISLNK(target->status.st_mode)) {
      target->exists = true;
      return 0;
    }
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target->path.c_str(), link, sizeof link);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof link) return ENAMETOOLONG;
    const std::string linked(link, static_cast<std::size_t>(length));
    const bool absolute = !linked.empty() && linked.front() == '/';
    target->path = absolute ? linked : directoryPrefix(target->path) + linked;
  }
  return ELOOP;
}

}  // namespace callroll
