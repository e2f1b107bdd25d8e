/*
 * Moves the process with one chdir and turns a failure's errno into a one-line message.
 */
#include "platform/linux/board_directory_entry.h"

#include <unistd.h>

#include <cerrno>

namespace callroll {
namespace {

// An errno without wording of its own is shown as its number, so EIO gives "errno 5".
std::string reasonFor(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such directory";
    case ENOTDIR:
      return "it is not a directory";
    case EACCES:
    case EPERM:
      return "this user may not enter it";
    case ELOOP:
      return "its links lead round in a loop";
    case ENAMETOOLONG:
      return "the name is too long";
    default:
      return "errno " + std::to_string(error);
  }
}

}  // namespace

// A relative path starts from the current directory, so entering node1 twice looks for
// node1/node1; a failed call leaves the directory unchanged.
std::string enterDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return "";
  return "cannot enter the board directory " + path + ": " + reasonFor(errno);
}

}  // namespace callroll
