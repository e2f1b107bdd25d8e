// The board directory looked at, never changed.
//
// System calls: stat and lstat (what a path is, whether a link dangles, a
// file's names, a port's device numbers and group, who a link belongs to),
// readlink (the file a link names, whose directory gets the new file, as a
// run follows it: symbolic_links.h), access with W_OK | X_OK (whether a file can be made in
// a directory, read-only filesystems included), W_OK (whether a file can be
// added to, or opened for writing as a run opens its lock files) and
// R_OK | W_OK (whether a port can be opened); getuid and the owners from
// stat (whom the check judges for, who owns what); opendir and readdir (a
// name in other letter case); reads of /proc/tty/drivers (which devices are
// terminals), /etc/group and /etc/passwd; setlocale/nl_langinfo through
// locale_charset.h.
//
// Left out: nothing is opened for writing, created, locked or removed, not
// even to try, and a port's device is never opened (opening a serial line
// can raise its modem lines); access answers for the real user, which is
// the user a board runs its doors as.

#include "platform/linux/linux_board_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/text.h"
#include "core/text_lines.h"
#include "platform/linux/console/locale_charset.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

// The directory a new file beside path is made in.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

WriteAccess directoryAccess(const std::string& directory) {
  struct stat entry {};
  if (stat(directory.c_str(), &entry) != 0) {
    return errno == ENOTDIR ? WriteAccess::NotADirectory : WriteAccess::DirectoryMissing;
  }
  if (!S_ISDIR(entry.st_mode)) return WriteAccess::NotADirectory;
  if (access(directory.c_str(), W_OK | X_OK) != 0) return WriteAccess::DirectoryNotWritable;
  return WriteAccess::Possible;
}

// A small system file, whole; false when it cannot be read.
bool readSmallFile(const std::string& path, std::string* contents) {
  const FileDescriptor file = openDescriptor(path, O_RDONLY);
  return file.valid() && readAll(file.get(), 1024 * 1024, contents) == 0;
}

}  // namespace

WriteAccess LinuxBoardDirectory::replaceAccess(const std::string& path) {
  // A run makes the new file beside the one the links name, existing or not.
  LinkTarget target;
  if (const int error = followLinks(path, &target)) {
    return error == ENOTDIR ? WriteAccess::NotADirectory : WriteAccess::DirectoryMissing;
  }
  const WriteAccess directory = directoryAccess(directoryOf(target.path));
  if (!target.exists || directory != WriteAccess::Possible) return directory;
  if (S_ISDIR(target.status.st_mode)) return WriteAccess::FileIsADirectory;
  if ((target.status.st_mode & 0222) == 0) return WriteAccess::FileReadOnly;
  return WriteAccess::Possible;
}

WriteAccess LinuxBoardDirectory::appendAccess(const std::string& path) {
  struct stat entry {};
  if (stat(path.c_str(), &entry) != 0) {
    if (errno == ENOTDIR) return WriteAccess::NotADirectory;
    return directoryAccess(directoryOf(path));
  }
  if (S_ISDIR(entry.st_mode)) return WriteAccess::FileIsADirectory;
  if ((entry.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
    return WriteAccess::FileReadOnly;
  }
  return WriteAccess::Possible;
}

std::string LinuxBoardDirectory::linkTarget(const std::string& path) {
  LinkTarget target;
  if (followLinks(path, &target) != 0 || target.path == path) return "";
  return target.path;
}

RefusedLink LinuxBoardDirectory::refusedLink(const std::string& path) {
  LinkTarget target;
  RefusedLink refused;
  (void)followLinks(path, &target, &refused);
  return refused;
}

std::string LinuxBoardDirectory::kindAtName(const std::string& path) {
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode)) return "";
  if (S_ISLNK(entry.st_mode)) return "a symbolic link";
  if (S_ISDIR(entry.st_mode)) return "a directory";
  if (S_ISFIFO(entry.st_mode)) return "a FIFO";
  if (S_ISSOCK(entry.st_mode)) return "a socket";
  return "a device";
}

unsigned LinuxBoardDirectory::nameCount(const std::string& path) {
  struct stat entry {};
  if (stat(path.c_str(), &entry) != 0) return 0;
  return static_cast<unsigned>(entry.st_nlink);
}

std::string LinuxBoardDirectory::otherCaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string wanted = upperCase(name);
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directoryOf(path).c_str()), closedir);
  if (!entries || name.empty()) return "";
  while (const dirent* entry = readdir(entries.get())) {
    const std::string found = entry->d_name;
    if (found != name && upperCase(found) == wanted) {
      return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
    }
  }
  return "";
}

PortLook LinuxBoardDirectory::port(int number) {
  const std::string name = linkDirectory_ + "/COM" + std::to_string(number);
  PortLook look;
  struct stat entry {};
  if (lstat(name.c_str(), &entry) != 0) return look;
  if (S_ISLNK(entry.st_mode)) look.target = linkTarget(name);
  if (stat(name.c_str(), &entry) != 0) {
    look.link = PortLink::Dangling;
    return look;
  }
  std::string drivers;
  const bool driversKnown = readSmallFile(ttyDrivers_, &drivers);
  if (S_ISDIR(entry.st_mode)) {
    look.kind = "a directory";
  } else if (S_ISREG(entry.st_mode)) {
    look.kind = "a regular file";
  } else if (!S_ISCHR(entry.st_mode)) {
    look.kind = "neither a file nor a device";
  } else if (driversKnown &&
             !terminalDriverListed(drivers, major(entry.st_rdev), minor(entry.st_rdev))) {
    look.kind = "a device that is no terminal";
  }
  if (!look.kind.empty()) {
    look.link = PortLink::NotATerminal;
    return look;
  }
  if (access(name.c_str(), R_OK | W_OK) != 0) {
    look.link = PortLink::NoAccess;
    std::string groups;
    if ((entry.st_mode & 060) == 060) {
      look.group = readSmallFile(groups_, &groups) ? groupName(groups, entry.st_gid)
                                                   : "group " + std::to_string(entry.st_gid);
    }
    return look;
  }
  look.link = PortLink::Present;
  return look;
}

LocaleLook LinuxBoardDirectory::locale() {
  const EnvironmentLocale found = environmentLocale();
  return {found.name, found.installed, found.speaksUtf8};
}

bool terminalDriverListed(std::string_view ttyDrivers, unsigned major, unsigned minor) {
  TextLines lines(ttyDrivers);
  while (!lines.atEnd()) {
    // The major and the minor range are the third and second fields from
    // the end: a driver's name may hold blanks.
    std::vector<std::string_view> words;
    for (std::string_view rest = trimLeadingBlanks(lines.next()); !rest.empty();) {
      const std::size_t blank = rest.find(' ');
      words.push_back(rest.substr(0, blank));
      rest = blank == std::string_view::npos ? std::string_view()
                                             : trimLeadingBlanks(rest.substr(blank));
    }
    if (words.size() < 4 || wholeNumber(words[words.size() - 3]) != static_cast<int>(major)) {
      continue;
    }
    const std::string_view range = words[words.size() - 2];
    const std::size_t dash = range.find('-');
    const int first = wholeNumber(range.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : wholeNumber(range.substr(dash + 1));
    if (first >= 0 && static_cast<int>(minor) >= first && static_cast<int>(minor) <= last) {
      return true;
    }
  }
  return false;
}

namespace {

// The first field of the line of a "name:x:id:..." file whose third is id.
std::string nameWithId(std::string_view file, unsigned id) {
  TextLines lines(file);
  while (!lines.atEnd()) {
    const std::string_view line = lines.next();
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first == std::string_view::npos ? first : first + 1);
    if (second == std::string_view::npos) continue;
    const std::size_t third = line.find(':', second + 1);
    if (wholeNumber(line.substr(second + 1, third - second - 1)) == static_cast<int>(id)) {
      return std::string(line.substr(0, first));
    }
  }
  return "";
}

}  // namespace

std::string groupName(std::string_view groups, unsigned gid) {
  const std::string name = nameWithId(groups, gid);
  return name.empty() ? "group " + std::to_string(gid) : name;
}

std::string userName(std::string_view users, unsigned uid) {
  const std::string name = nameWithId(users, uid);
  return name.empty() ? "user " + std::to_string(uid) : name;
}

std::string LinuxBoardDirectory::userName(unsigned uid) const {
  std::string users;
  return callroll::userName(readSmallFile(users_, &users) ? users : "", uid);
}

UserLook LinuxBoardDirectory::user() {
  const uid_t uid = getuid();
  UserLook look{userName(uid), uid == 0, ""};
  struct stat directory {};
  if (stat(".", &directory) == 0 && directory.st_uid != uid) {
    look.directoryOwner = userName(directory.st_uid);
  }
  return look;
}

OpenLook LinuxBoardDirectory::openLook(const std::string& path) {
  LinkTarget target;
  if (followLinks(path, &target) != 0 || !target.exists) return {};
  OpenLook look;
  look.exists = true;
  if (target.status.st_uid != getuid()) look.owner = userName(target.status.st_uid);
  look.writable = access(target.path.c_str(), W_OK) == 0;
  return look;
}

}  // namespace callroll
