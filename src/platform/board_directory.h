#pragma once

// What a sysop's check of a board directory asks of the system beyond
// reading files: whether a run could replace a file, what a port link
// points at, and how the local screen would show code page 437. Abstract so
// that the check is tested against recorded answers as well as real
// directories. Nothing here creates, changes or locks a file.

#include <string>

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

// What "COM<n>" in the current directory is.
enum class PortLink {
  Absent,    // nothing of that name: the caller's line is standard input and output
  Dangling,  // a link to something that does not exist: the port cannot be opened
  Present,   // something that can be opened as the caller's line
};

class BoardDirectory {
 public:
  virtual ~BoardDirectory() = default;

  // Paths are relative to the current directory, as a run takes them.
  virtual WriteAccess replaceAccess(const std::string& path) = 0;
  // An existing file needs only its own write permission to be added to.
  virtual WriteAccess appendAccess(const std::string& path) = 0;
  virtual PortLink portLink(int port) = 0;
  // True when the locale the environment names has the character set UTF-8,
  // so that the local screen would get code page 437 converted to UTF-8.
  virtual bool localeSpeaksUtf8() = 0;
};

}  // namespace callroll
