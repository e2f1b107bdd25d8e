#pragma once

// Where the system's error numbers meet the program's failure numbers: the
// one place that decides what a failed file operation reports.

#include <string>

namespace callroll {

// What the failed operation wanted of the file: a missing file is "not
// found" only to a reader.
enum class FileAccess { Read, Write };

// False for a path no system call can take as it is: an empty one, or one
// holding a NUL byte, which would silently cut it short.
bool isUsablePath(const std::string& path);

// The failure number for error (an errno value) raised while path was
// opened, read or written for access. An unusable path is 64 whatever the
// error. ENOENT is 53 for a reader whose directory exists, else 76 (a writer
// creates the file, so only a directory can be missing). An error with no
// closer meaning is 57.
[[nodiscard]] int failureNumberForErrno(int error, const std::string& path, FileAccess access);

}  // namespace callroll
