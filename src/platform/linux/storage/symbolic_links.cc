#include "platform/linux/storage/symbolic_links.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace callroll {
namespace {

constexpr int kMaxLinkHops = 40;  // the kernel's own limit

// The parts of a path still to be walked, the next one last.
using PartsToWalk = std::vector<std::string>;

void pushParts(std::string_view path, PartsToWalk* parts) {
  std::vector<std::string> inOrder;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) inOrder.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  parts->insert(parts->end(), inOrder.rbegin(), inOrder.rend());
}

std::string joined(const std::string& directory, const std::string& part) {
  if (directory.empty()) return part;
  return directory.back() == '/' ? directory + part : directory + "/" + part;
}

// The walked directory with the parts not yet walked after it.
std::string joinedRest(std::string path, const PartsToWalk& rest) {
  for (auto part = rest.rbegin(); part != rest.rend(); ++part) path = joined(path, *part);
  return path;
}

}  // namespace

bool trustsLinkOf(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

int followLinks(const std::string& path, LinkTarget* target, RefusedLink* untrusted) {
  *target = LinkTarget{};
  // A bare name, as a board's files mostly are, is one look with nothing
  // to walk; only a link there is walked as any path is.
  if (!path.empty() && path.find('/') == std::string::npos) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      target->path = path;
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      target->path = path;
      target->exists = true;
      target->status = status;
      return 0;
    }
  }
  // Walked a part at a time, as the kernel does, so that a link in a
  // directory of the path is met, and judged, like the path's own. The
  // directory walked so far holds no link, so its ".." is what the kernel's
  // would be.
  PartsToWalk parts;
  pushParts(path, &parts);
  std::string walked = !path.empty() && path.front() == '/' ? "/" : "";
  bool linked = false;
  int hops = 0;
  while (!parts.empty()) {
    const std::string here = joined(walked, parts.back());
    parts.pop_back();
    struct stat status {};
    if (::lstat(here.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      // Missing, or in a directory that is: replacing it fails only when its
      // file is made.
      target->path = linked ? joinedRest(here, parts) : path;
      return 0;
    }
    if (S_ISLNK(status.st_mode)) {
      if (!trustsLinkOf(status.st_uid)) {
        if (untrusted != nullptr) *untrusted = {here, static_cast<unsigned>(status.st_uid)};
        return EACCES;
      }
      if (++hops > kMaxLinkHops) return ELOOP;
      char link[PATH_MAX];
      const ssize_t length = ::readlink(here.c_str(), link, sizeof link);
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) == sizeof link) return ENAMETOOLONG;
      if (length > 0 && link[0] == '/') walked = "/";
      pushParts(std::string_view(link, static_cast<std::size_t>(length)), &parts);
      linked = true;
      continue;
    }
    if (parts.empty()) {
      target->path = linked ? here : path;
      target->exists = true;
      target->status = status;
      return 0;
    }
    walked = here;
  }
  // Only "/" was walked, or nothing at all.
  target->path = linked ? walked : path;
  target->exists = ::lstat(target->path.c_str(), &target->status) == 0;
  return 0;
}

}  // namespace callroll
