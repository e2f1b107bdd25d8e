#pragma once

// The viewer's own file handling: it reads one bulletin whole and writes one
// output whole. A failure is answered as a message for the sysop (the
// viewer is a normal Linux tool; it does not use the door's failure numbers).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/list_time.h"

namespace callroll {

// The largest file the viewer reads: far above any list a board keeps (a
// list of 9999 callers is under 1 MiB), and low enough that a wrong file
// cannot exhaust memory.
inline constexpr std::size_t kLargestBulletin = 16 * 1024 * 1024;

struct FileContents {
  std::string bytes;
  std::string error;  // empty on success, else e.g. "No such file or directory"
  // When a regular file was last modified, in local time; nothing for
  // standard input and for anything but a regular file.
  std::optional<ListTime> modified;
};

// The whole file at path ("-": standard input), at most kLargestBulletin bytes.
FileContents readWholeFile(const std::string& path);

// Writes bytes to standard output (outputPath empty) or replaces the file at
// outputPath with them. Refuses an outputPath that names the file at
// inputPath, so that a bulletin is never overwritten by its own rendering.
// Answers an empty text on success, else the message.
std::string writeOutput(const std::string& outputPath, const std::string& inputPath,
                        std::string_view bytes);

}  // namespace callroll
