#pragma once

// What a sysop's check of a board directory asks of the system beyond
// reading files: whether a run could replace a file, where links lead, what
// a port link points at, and how the local screen would show code page 437. Abstract so
// that the check is tested against recorded answers as well as real
// directories. Nothing here creates, changes or locks a file.

#include <string>

#include "platform/refused_link.h"

namespace callroll {

// Whether a run could write the file at a path: replace it, the way a
// bulletin is replaced (a new file made in the same directory and renamed
// over it), or add a line to it, the way the error log grows.
enum class WriteAccess {
  Possible,              // the directory is there and writable; the file, if any, too
  DirectoryMissing,      // a directory of the path does not exist
  NotADirectory,         // a part of the path that should be a directory is a file
  DirectoryNotWritable,  // no new file can be made in the directory
  FileReadOnly,          // the file has no write permission bit at all
  FileIsADirectory,      // the path names a directory
};

// What "COM<n>" in the current directory is, judged without opening it.
enum class PortLink {
  Absent,        // nothing of that name: the caller's line is standard input and output
  Dangling,      // a link to something that does not exist: the port cannot be opened
  Present,       // a terminal device this user may read and write
  NotATerminal,  // a regular file, a directory or a device that is no terminal
  NoAccess,      // a terminal device this user may not both read and write
};

struct PortLook {
  PortLink link = PortLink::Absent;
  // Where COM<n> leads when it is a symbolic link, followed to the end.
  std::string target;
  // For NotATerminal: what it is ("a regular file", "a directory", ...).
  std::string kind;
  // For NoAccess: the device's group when its members may read and write
  // it, else empty.
  std::string group;
};

// How the environment's locale would show code page 437 on the local screen.
struct LocaleLook {
  std::string name;         // as the environment names it; empty for the default
  bool installed = true;    // false: the system has no such locale, so C is used
  bool speaksUtf8 = false;  // code page 437 is converted to UTF-8 for the screen
};

// Who the check judges for: the real user it runs as, the one a board's
// door runs as when the sysop checks as the board's user.
struct UserLook {
  std::string name;  // "bbs"; "user 1001" when the system does not name it
  bool root = false;
  // The owner of the board directory where it is another user, else empty:
  // checked as root, that is whom the board most likely runs its doors as.
  std::string directoryOwner;
};

// An existing file as a run opens it beyond replacing it: the colour
// bulletin for the lock on it while the new list goes in, the list's lock
// file for the list lock.
struct OpenLook {
  bool exists = false;   // its links followed
  std::string owner;     // the owner's name where it is another user, else empty
  bool writable = true;  // this user may open it for writing
};

class BoardDirectory {
 public:
  virtual ~BoardDirectory() = default;

  // Paths are relative to the current directory, as a run takes them.
  virtual WriteAccess replaceAccess(const std::string& path) = 0;
  // An existing file needs only its own write permission to be added to.
  virtual WriteAccess appendAccess(const std::string& path) = 0;
  // The file a path's symbolic links lead to, or empty when the path is no
  // link (or its links cannot be followed).
  virtual std::string linkTarget(const std::string& path) = 0;
  // The first link on path's way that a run does not follow, or an empty
  // path when it follows them all.
  virtual RefusedLink refusedLink(const std::string& path) = 0;
  // What stands at path itself, its last link not followed, when it is
  // neither a regular file nor missing: "a symbolic link", "a directory",
  // "a FIFO", "a device" or "a socket"; else empty. The program's own files
  // beside a bulletin are never reached through a link.
  virtual std::string kindAtName(const std::string& path) = 0;
  // How many names the file that path leads to has (hard links); 0 when
  // there is no such file.
  virtual unsigned nameCount(const std::string& path) = 0;
  // A file in the directory of path whose name differs from path's last
  // part only in letter case, or empty when there is none.
  virtual std::string otherCaseName(const std::string& path) = 0;
  virtual PortLook port(int number) = 0;
  virtual LocaleLook locale() = 0;
  virtual UserLook user() = 0;
  virtual OpenLook openLook(const std::string& path) = 0;
};

}  // namespace callroll
